// morvat-replay: a move log carried out without a window (src/replay/).
#include "replay/replay_tool.h"

int main(int argc, char** argv)
{
    return replay_main(argc, argv);
}
