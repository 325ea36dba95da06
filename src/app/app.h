// The application shell: command line, SDL start, the title screen, the game loop and
// shutdown: the game's own flow, on the platform's window and frame clock.
#pragma once

#include <csignal>
#include <cstdint>
#include <ctime>
#include <string>

#include <SDL.h>

#include "platform/platform.h"

constexpr const char* game_window_title = "SDL Morvat Quob";

extern uint32_t window_flags; // flags for SDL_CreateWindow
extern int32_t start_time;    // wall-clock seconds when the game loop started
extern char title_text[32];   // "Morvat Quob"

// Reads the options. Returns -1 to go on, or the exit status to end with at once. A command
// line holding "-print-keys" only prints the keys in effect as a keys file (keys_text.h).
int parse_command_line(int argc, char** argv);

// A frame of each screen is one function, called by the desktop's loops below and by the
// browser's frame callback; the set-up before the first frame is apart from it too.
void set_up_title_screen();
void run_title_frame();
void title_screen();
// The title's prompt says to press Enter, or, on a page played by touch, to tap the picture.
void prompt_for_touch(bool touch);
void game_loop();
void set_up_game_loop();
void run_game_frame();
// The replay file's next command carried out, counted by the coach as every replayed command is,
// but not heard: the page's quick replay carries out several a frame, heard as its last.
void replay_next_move_unheard();
// Everything before the title screen: the command line, SDL, the window, the replay file, the
// font and the palette. Returns 1 to go on, or 0 to end at once with *exit_status.
int start_program(int argc, char** argv, int* exit_status);
int run_program(int argc, char** argv);

// SIGINT, SIGTERM, SIGHUP (the terminal closed) and SIGQUIT end the game the way the close
// button does: the handler only notes the signal, and each loop looks at the note after its
// event pump. caught_signal is 0 until one arrives, then its number. SIGPIPE is ignored: a
// standard output nobody reads any more only loses the messages.
extern volatile std::sig_atomic_t caught_signal;
void catch_stop_signals();                // installs the handlers; SDL must be told to leave signals alone
void end_loop_on_signal();                // running = 0 and the message, once a signal has been caught
const char* stop_signal_name(int number); // "SIGINT", ...; "" for another signal

// 1 from start-up until "omovelog.txt" has been written. A way out that skips the shutdown
// through exit() (Xlib ends the program so when the X server goes away) still writes it.
extern int32_t move_log_pending;
// Writes "omovelog.txt" and ends the journal, once. Returns 0 when the log could not be written
// whole (the journal then keeps the game's commands), else 1.
int save_move_log();

// The exit status of a game whose "omovelog.txt" (or, installed, its copy in "games/") could not
// be written: a script that runs the game learns that the log it expects is not there, or is an
// older one.
constexpr int move_log_not_saved_status = 3;

// ---------------------------------------------------------------- a puzzle (-puzzle FILE)

// The game with -puzzle FILE: the puzzle's start is carried out as the game begins (then
// "imovelog.txt", if there, is replayed as what was played after it), its target drawn, and the
// game ends when the goal is reached or a limit passed, with the verdict on stdout ("Solved in
// ..." or "Not solved: ...") and in the exit status. Without -puzzle none of it acts.
constexpr int puzzle_not_solved_status = 4;

// Reads and checks the puzzle file, its start carried out once on the rules and taken back.
// Returns -1 to go on, or 1 to end at once: the file cannot be read or is no puzzle, said on
// stdout and stderr.
int read_puzzle_file(const char* path);
// After the game loop's set-up: the start carried out, the target drawn, the watch begun.
void begin_puzzle();
// After every command the game carried out, from a key or the replay: the verdict, and the
// game's end once it is decided.
void watch_puzzle();
// At the end of a game: a puzzle not decided yet is not solved. The exit status the verdict
// gives: 0 solved (and without a puzzle), else puzzle_not_solved_status.
int finish_puzzle();
// What the page shows of the puzzle: {"intro": ..., "name": ..., "blocks": "default" | "longboi" |
// "tgirl", "startLength": N, "par": {"kind": "proven" |
// "best" | "none", "blocks": B, "commands": C}, "verdict": {"outcome": "playing" | "solved" |
// "not solved", "line": ..., "blocks": B, "commands": C}}, or "" without a puzzle.
std::string puzzle_state_json();
void reset_puzzle_state(); // no puzzle, as at program start (for tests)

// Puts the shell's settings, and the drawing state under them, back to their values at
// program start (for tests).
void reset_shell_state();
