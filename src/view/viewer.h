// morvat-view: a window to study a game at any position of its move log. The desktop program's
// main is this call; in a page, the game's program makes it for view.html.
#pragma once

// Runs the viewer with the program's arguments; returns its exit status. In a page it returns
// at once and the viewer goes on in the page's frames.
int view_main(int argc, char** argv);

// Reads the command line as view_main does, then stops. Returns 0 or the usage status, 2.
// (For the command line's fuzz target.)
int check_view_command_line(int argc, char** argv);

// The bar's status line for the position shown: byte, piece, play and speed, the last lock's cost.
const char* view_status_line();
