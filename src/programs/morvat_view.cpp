// morvat-view: the replay viewer, a window on any position of a log (src/view/).
#include "view/viewer.h"

int main(int argc, char** argv)
{
    return view_main(argc, argv);
}
