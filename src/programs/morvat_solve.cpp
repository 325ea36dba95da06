// morvat-solve: perfect clears and stacks as move logs (src/solve/).
#include "solve/solve_tool.h"

int main(int argc, char** argv)
{
    return solve_main(argc, argv);
}
