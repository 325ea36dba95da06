// The game in a web page: the same start-up, title screen and game as the desktop's, one frame
// per call of the browser's frame driver. The page gives the command line, puts a replayed log
// in "imovelog.txt" and offers "omovelog.txt" for download when the game ends. A browser has no
// exit status and no signals; the game ends with Esc or the page's button, and the page's New
// game starts another without a reload. (The page's own calls are in common/page_edge.h.)
#pragma once

#include <cstdint>

// After start_program: the title screen's frames run from the next display refresh on. Each new
// game of the page starts with the command line's block option, as the rules have it now.
void start_page_game();

// Esc's way out, from whichever screen is up (on the title screen, as a signal there does on the
// desktop: no game, an empty log); the keys pressed before it are carried out first.
void end_page_game();

// The keys still waiting in SDL's queue are the player's last commands: when the page is about
// to end the game or to lose the tab, the game's frame runs now, as the next display refresh
// would run it, so that they reach the log and the journal.
void take_page_waiting_keys();

// Once a game has ended: the title screen again, for a game without the link's replay.
void new_page_game();

// What a screen reader says of the game: the panel's figures and the last command's caption
// (the program's text until the next call).
const char* page_game_status();

// The link's log replays `commands` a frame (1, the desktop's rate, unless the page asks for
// more); keys and pad buttons pressed meanwhile wait for the replay's end.
void set_replay_commands_a_frame(int32_t commands);

// The page's drop button: the moves down that lock the block in play (each one a logged S), or
// 0 when there is none to drop (the title, a replay, the end).
int32_t page_drop_moves();

// The page's own view of the game as JSON: the screen ("title", "game" or "over"), whether the
// link's log still replays, and the panel's score and lines, the commands and the locks.
const char* page_game_figures();
