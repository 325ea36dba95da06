// Morvat Quob: a falling-block puzzle where nothing falls by itself.
#include "app/app.h"

int main(int argc, char** argv)
{
    return run_program(argc, argv);
}
