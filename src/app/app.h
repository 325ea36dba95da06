// The application shell: command line, SDL start, the title screen, the game loop and
// shutdown. Settings and handles shared with the drawing code live here.
#pragma once

#include <csignal>
#include <cstdint>
#include <ctime>

#include <SDL.h>

#include "draw/screen.h"

constexpr int32_t default_fps = 60;

extern uint32_t window_flags;         // flags for SDL_CreateWindow
extern int32_t fps;                   // frames per second
extern int32_t running;               // the current loop goes on while non-zero
extern SDL_Event event;               // filled by SDL_PollEvent in both loops
extern int32_t frame_delay_ms;        // 1000 / fps
extern uint32_t frame_start_ticks;    // SDL_GetTicks at the frame's start, refreshed by the wait
extern uint32_t frame_deadline_ticks; // when the current frame may end
extern int32_t start_time;            // wall-clock seconds when the game loop started
extern int32_t wait_in_frame;         // 1: finish_frame spins until the deadline (the desktop)
extern char title_text[32];           // "Morvat Quob"

// Whether the tick count `now` has reached `deadline`. SDL_GetTicks wraps to 0 after 49.7
// days, so ticks are compared by their difference modulo 2^32 read as signed: right for any
// two ticks less than 24.8 days apart, across the wrap too, and never an overflow.
constexpr bool deadline_reached(uint32_t now, uint32_t deadline)
{
    return static_cast<int32_t>(now - deadline) >= 0;
}

// Reads the options. Returns -1 to go on, or the exit status to end with at once. A command
// line holding "-print-keys" only prints the keys in effect as a keys file (keys_text.h).
int parse_command_line(int argc, char** argv);

// A frame of each screen is one function, called by the desktop's loops below and by the
// browser's frame callback; the set-up before the first frame is apart from it too.
void set_up_title_screen();
void run_title_frame();
void title_screen();
void game_loop();
void set_up_game_loop();
void run_game_frame();
void begin_frame();  // fixes the deadline and clears to black
void finish_frame(); // presents and, when wait_in_frame is set, spins until the deadline
// The two halves of a frame's pacing, for loops that draw their own way (the viewer's):
void start_frame_clock();   // frame_start_ticks is now, frame_deadline_ticks one frame later
void spin_until_deadline(); // the busy wait: frame_start_ticks follows the clock to the deadline
// Everything before the title screen: the command line, SDL, the window, the replay file, the
// font and the palette. Returns 1 to go on, or 0 to end at once with *exit_status.
int start_program(int argc, char** argv, int* exit_status);
int run_program(int argc, char** argv);

// Starts SDL's video and makes `window` (centred) and its `renderer` (the first driver that
// works, no vertical sync), as the game starts. On a failure it prints SDL's reason on stdout,
// as the game does, and returns -1; else 0. The tools that show the game's screen in a window
// of their own start the same way.
int open_window(const char* title, int32_t width, int32_t height, uint32_t flags);
// Destroys the renderer and the window, then quits SDL.
void close_window();

// Starts SDL's game controller support (after open_window); a failure is reported and the game
// goes on with the keyboard.
void start_gamepads();
// For the loops' event pumps: opens the pad that `event` reports plugged in, or closes the one
// it reports pulled out, saying so. Returns 1 when `event` was one of those, else 0.
int32_t handle_pad_plugging();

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

// The exit status of a game whose "omovelog.txt" could not be written: a script that runs the
// game learns that the log it expects is not there, or is an older one.
constexpr int move_log_not_saved_status = 3;

// Puts the shell's settings, and the drawing state under them, back to their values at
// program start (for tests).
void reset_shell_state();
