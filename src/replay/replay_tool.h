// morvat-replay: a move log carried out without a window, its report, its locks and its
// pictures. The program's main is this call.
#pragma once

// Runs morvat-replay with the program's arguments; returns its exit status.
int replay_main(int argc, char** argv);

// Reads the command line as replay_main does and checks it, then stops: nothing is read or
// written beyond the names' identities. Returns 0 or the usage status, 2. (For the command
// line's fuzz target.)
int check_replay_command_line(int argc, char** argv);
