// morvat-replay: a move log carried out without a window, its report, its locks and its
// pictures. The program's main is this call.
#pragma once

// Runs morvat-replay with the program's arguments; returns its exit status.
int replay_main(int argc, char** argv);
