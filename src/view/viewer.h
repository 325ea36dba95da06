// morvat-view: a window to study a game at any position of its move log. The desktop program's
// main is this call; in a page, the game's program makes it for view.html.
#pragma once

#include <cstdint>

// Runs the viewer with the program's arguments; returns its exit status. In a page it returns
// at once and the viewer goes on in the page's frames.
int view_main(int argc, char** argv);

// A key-down the viewer has no use for goes here, when set: the program's main gives the
// viewer the game's sound keys this way (the keys file's mute, volume-down and volume-up).
extern void (*view_other_key)(int32_t key);

// Reads the command line as view_main does, then stops. Returns 0 or the usage status, 2.
// (For the command line's fuzz target.)
int check_view_command_line(int argc, char** argv);

// The bar's status line for the position shown: byte, piece, play and speed, the last lock's cost.
const char* view_status_line();
