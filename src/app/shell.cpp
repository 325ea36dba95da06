// Program start-up and shutdown, in their fixed order.
#include "app/app.h"
#include "app/coached_game.h"
#include "coach/coach.h"
#include "draw/draw.h"
#include "input/input.h"
#include "input/journal.h"
#include "controls/gamepads.h"
#include "controls/keys_file.h"
#include "common/signals.h"
#include "platform/sound_device.h"

#include <cstdio>
#include <cstdlib>
#include <signal.h>

uint32_t window_flags = 0;
int32_t start_time;
char title_text[32];
volatile std::sig_atomic_t caught_signal = 0;
int32_t move_log_pending = 0;

void reset_shell_state()
{
    window_flags = 0;
    caught_signal = 0;
    move_log_pending = 0;
    reset_puzzle_state();
    reset_platform_state();
    reset_drawing_state(); // the screen size comes from the command line
    reset_coach();
}

namespace {

// Async-signal-safe: it only notes the signal.
void note_stop_signal(int number)
{
    caught_signal = number;
}

struct stop_signal {
    int number;
    const char* name;
    int once; // 1: a second one ends the program at once, should the shutdown ever hang
};

// A hang-up comes twice when a terminal closes (from the kernel and from the shell), so a
// second SIGHUP must not end the program before its log is written.
const stop_signal stop_signals[] = {
    {SIGINT, "SIGINT", 1},
    {SIGTERM, "SIGTERM", 1},
    {SIGHUP, "SIGHUP", 0},
    {SIGQUIT, "SIGQUIT", 1},
};

// A signal ignored when the game started (nohup's SIGHUP, a script's background job's SIGINT and
// SIGQUIT) stays ignored: the shell that started the game wanted it to live through them.
void catch_stop_signal(const stop_signal& stop)
{
    catch_signal_unless_ignored(stop.number, note_stop_signal, SA_RESTART | (stop.once ? SA_RESETHAND : 0));
}

} // namespace

const char* stop_signal_name(int number)
{
    for (const stop_signal& stop : stop_signals) {
        if (stop.number == number) {
            return stop.name;
        }
    }
    return "";
}

void catch_stop_signals()
{
    for (const stop_signal& stop : stop_signals) {
        catch_stop_signal(stop);
    }
    // A closed pipe on standard output (a pager quit, `| head`) must not end the game: the
    // messages are lost, printf reports the error, and the game plays on.
    std::signal(SIGPIPE, SIG_IGN);
    // A file size limit (ulimit -f) makes a write beyond it fail with EFBIG, reported as a full
    // disk is, instead of ending the game before it has said where its commands are.
    std::signal(SIGXFSZ, SIG_IGN);
    // Otherwise SDL_Init installs its own handlers, which turn SIGINT and SIGTERM into SDL_QUIT:
    // that would start the game from the title screen instead of ending the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void end_loop_on_signal()
{
    if (caught_signal == 0) {
        return;
    }
    running = 0; // the loop ends with this frame, so the message is printed once
    std::printf("%s received! This program will close!\n", stop_signal_name(caught_signal));
}

int save_move_log()
{
    static int saved = 1;
    if (move_log_pending == 0) {
        return saved;
    }
    move_log_pending = 0;
    saved = write_move_log();
    close_journal(saved);
    return saved;
}

namespace {

// The layout is worked out for screen_width x screen_height. A desktop-fullscreen window
// of any other size shows that whole picture scaled to fit, with black bars where the
// shapes differ, instead of a corner of it; at the layout's own size nothing changes.
void fit_picture_to_window()
{
    SDL_RenderSetLogicalSize(renderer, screen_width, screen_height);
}

// Runs when the program ends through exit() before its shutdown: Xlib does so when the X
// server goes away. The log is written then; stdio flushes standard output after this.
void save_move_log_at_exit()
{
    save_move_log();
}

// Returns the exit status.
int shut_down()
{
    const int verdict = finish_puzzle();
    const int saved = save_move_log();
    free_font(main_font);
    close_sound_device();
    close_window();
    return saved && !kept_copy_failed ? verdict : move_log_not_saved_status;
}

} // namespace

int start_program(int argc, char** argv, int* exit_status)
{
    *exit_status = parse_command_line(argc, argv);
    if (*exit_status >= 0) {
        return 0;
    }
    use_keys_file(1);
    catch_stop_signals();
    if (open_window(game_window_title, screen_width, screen_height, window_flags) != 0) {
        *exit_status = -1;
        return 0;
    }
    start_gamepads();
    start_sound();
    fit_picture_to_window();
    open_replay_file();
    recover_left_over_journals();
    note_move_log_at_start();
    move_log_pending = 1;
    std::atexit(save_move_log_at_exit); // after SDL and the driver: it runs before their own
    std::snprintf(title_text, sizeof title_text, "%s", "Morvat Quob");
    load_drawing_resources(font_image_path);
    return 1;
}

int run_program(int argc, char** argv)
{
    int exit_status = 0;
    if (!start_program(argc, argv, &exit_status)) {
        return exit_status;
    }
    title_screen();
    if (caught_signal == 0) {
        game_loop(); // a signal on the title screen ends the program, unlike the close button
        tell_coach_game_over();
    }
    return shut_down();
}
