// morvat-solve: perfect clears and stacks to build, answered with a move log. The program's
// main is this call.
#pragma once

// Runs morvat-solve with the program's arguments; returns its exit status.
int solve_main(int argc, char** argv);
