// Program start-up and shutdown, in their fixed order.
#include "app/app.h"
#include "draw/draw.h"
#include "input/input.h"

#include <cstdio>
#ifndef _WIN32
#include <signal.h>
#endif

uint32_t window_flags = 0;
int32_t fps = default_fps;
int32_t running = 1;
SDL_Event event;
int32_t frame_delay_ms;
int32_t frame_start_ticks;
int32_t frame_deadline_ticks;
int32_t start_time;
char title_text[32];
volatile std::sig_atomic_t caught_signal = 0;

void reset_shell_state()
{
    window_flags = 0;
    fps = default_fps;
    running = 1;
    caught_signal = 0;
    reset_drawing_state(); // the screen size comes from the command line
}

namespace {

// Async-signal-safe: it only notes the signal. SA_RESETHAND lets a second one end the
// program at once should the shutdown ever hang.
void note_stop_signal(int number)
{
    caught_signal = number;
}

} // namespace

void catch_stop_signals()
{
#ifdef _WIN32
    std::signal(SIGINT, note_stop_signal);
    std::signal(SIGTERM, note_stop_signal);
#else
    struct sigaction action {};
    action.sa_handler = note_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
    // Otherwise SDL_Init installs its own handlers, which turn both signals into SDL_QUIT:
    // that would start the game from the title screen instead of ending the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void end_loop_on_signal()
{
    if (caught_signal == 0) {
        return;
    }
    running = 0; // the loop ends with this frame, so the message is printed once
    std::printf("%s received! This program will close!\n", caught_signal == SIGINT ? "SIGINT" : "SIGTERM");
}

namespace {

// Prints "<what> SDL_Error: <SDL's reason>".
int fail_with_sdl_error(const char* what)
{
    std::printf("%s SDL_Error: %s\n", what, SDL_GetError());
    return -1;
}

void shut_down()
{
    write_move_log();
    free_font(main_font);
    close_window();
}

} // namespace

int open_window(const char* title, int32_t width, int32_t height, uint32_t flags)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return fail_with_sdl_error("SDL could not initialize!");
    }
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window == nullptr) {
        return fail_with_sdl_error("Window could not be created!");
    }
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        return fail_with_sdl_error("Renderer could not be created!");
    }
    return 0;
}

void close_window()
{
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

int run_program(int argc, char** argv)
{
    const int status = parse_command_line(argc, argv);
    if (status >= 0) {
        return status;
    }
    catch_stop_signals();
    if (open_window("SDL Morvat Quob", screen_width, screen_height, window_flags) != 0) {
        return -1;
    }
    open_replay_file();
    std::snprintf(title_text, sizeof title_text, "%s", "Morvat Quob");
    main_font = load_font("./font/FreeBASIC Font 8.bmp");
    font = main_font;
    make_rainbow_palette(40);
    title_screen();
    if (caught_signal == 0) {
        game_loop(); // a signal on the title screen ends the program, unlike the close button
    }
    shut_down();
    return 0;
}
