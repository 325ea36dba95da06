// morvat-view: a window to study a game. It shows the game's screen at any position of a
// move log, drawn by the game's own code, with a bar below it that tells where you are and
// takes you anywhere: lock by lock, byte by byte, playing, or by a click on the bar. B writes
// the log up to the position shown where the game replays it, to play on from there (an
// installed viewer: into the installed game's directory, whose newest game it shows without a
// FILE).
//
//   morvat-view [-longboi] [-tgirl] [-fullscreen] [-fps=N] [-play] [-timing] [-mute]
//               [-volume=N] [FILE]
//
// While it plays, each byte it steps through is heard as the game makes it heard (the
// loudest of the frame's, when a frame carries out many); going places is silent.
//
// Position i is the first i bytes of FILE carried out, and the window shows what the game's
// frame i + 1 shows while it replays FILE (see studio/position_picture.h).
#include "view/viewer.h"
#include "common/option_reader.h"
#include "platform/platform.h"
#include "platform/sound_device.h"
#include "draw/draw.h"
#include "game/game.h"
#include "input/input.h"
#include "common/output_file.h"
#include "studio/last_lock_cost.h"
#include "studio/lock_cost_track.h"
#include "studio/log_index.h"
#include "studio/position_picture.h"
#include "view/fewest_branch.h"
#include "view/find_clear.h"
#include "view/view_bar.h"
#include "view/view_host.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace {

// ---------------------------------------------------------------- options

// The log shown without a FILE: the game's output here, or for an installed viewer the newest
// game the installed game kept (see open_default_log). Told from a FILE of the same name by the
// pointer: this one string stands for "no FILE given".
constexpr const char* no_file_given = "omovelog.txt";

const char* log_path = no_file_given; // the log shown
int32_t fullscreen_asked;             // -fullscreen: the game's 1920 x 1080 layout, scaled to the desktop
int32_t play_at_start;                // -play: start playing at once
int32_t timing_asked;                 // -timing: print how long seeks and frames take
const char* block_option_name = "";   // the option the game needs to replay the log alike

constexpr tool_usage view_usage = {
    "morvat-view",
    "usage: morvat-view [-longboi] [-tgirl] [-fullscreen] [-fps=N] [-play] [-timing] [-mute]\n"
    "                   [-volume=N] [FILE]\n"};

// One of the viewer's own options; false when `argument` is none of them.
bool read_view_option(option_reader* reader, const char* argument)
{
    if (std::strcmp(argument, "-fullscreen") == 0) {
        fullscreen_asked = 1;
    } else if (std::strcmp(argument, "-play") == 0) {
        play_at_start = 1;
    } else if (std::strcmp(argument, "-timing") == 0) {
        timing_asked = 1;
    } else if (std::strcmp(argument, "-mute") == 0) {
        sound_muted = 1;
    } else if (std::strncmp(argument, "-volume=", 8) == 0) {
        if (!read_volume_value(argument + 8, &sound_volume)) {
            refuse_argument(reader, "-volume= needs a volume from 0 to " + std::to_string(full_sound_volume) +
                                        ", not \"" + (argument + 8) + "\"");
        }
    } else {
        return read_fps_argument(reader, fps_refusal::all_but_a_number, &fps);
    }
    return true;
}

// The options act left to right like the game's; returns 0 when the arguments are sound.
int read_view_options(int argc, char** argv)
{
    option_reader reader{view_usage, argc, argv};
    const char* file = nullptr;
    while (const char* argument = next_argument(&reader)) {
        if (apply_block_option(argument) == block_option::none && !read_view_option(&reader, argument) &&
            !refuse_unknown_option(&reader)) {
            read_operand(&reader, "FILE", &file);
        }
    }
    if (reader.status == 0 && file != nullptr) {
        log_path = file;
    }
    return reader.status;
}

// Read off the rules before the first block spawns: -tgirl wins over -longboi, as in the game.
void note_block_option()
{
    if (block_type_count == 1) {
        block_option_name = block_type == 1 ? "-tgirl" : "-longboi";
    }
}

// ---------------------------------------------------------------- the bar below the game (view_bar.h)

// Esc quits the desktop's viewer, as the game; the line has no room left to say so, and a page
// is left by its links.
constexpr const char* help_line = "Left/Right lock  ,/. byte  Home/End  Space play  +/- speed  B play on  F clear";
constexpr const char* click_hint = "Click or drag on the bar to go anywhere.";

char bar_message[128]; // the last message shown in the bar's bottom row

int64_t log_size()
{
    return static_cast<int64_t>(log_bytes.size());
}

// ---------------------------------------------------------------- playing

// Speed steps: 2^speed_step bytes a frame from x1 up to x4096; below 0, one byte every
// 2^-speed_step frames, down to x1/8.
constexpr int32_t slowest_speed_step = -3;
constexpr int32_t fastest_speed_step = 12;

int32_t playing;             // 1 while the log plays on by itself
int32_t speed_step;          // see above; 0 is the game's replay: one byte a frame
int32_t frames_to_next_byte; // at the slow speeds, frames left before the next byte

void format_speed(char* text, size_t size)
{
    if (speed_step >= 0) {
        std::snprintf(text, size, "x%d", 1 << speed_step);
    } else {
        std::snprintf(text, size, "x1/%d", 1 << -speed_step);
    }
}

void format_status_line(char* text, size_t size)
{
    char speed[16];
    format_speed(speed, sizeof speed);
    std::snprintf(text, size, "byte %" PRId64 " of %" PRId64 "  piece %" PRId64 " of %" PRId64 "  %s  speed %s",
                  log_position, log_size(), locks_through(log_position) + 1, lock_count() + 1,
                  playing ? "playing" : "paused", speed);
    // The block locked last: the commands it used / the fewest that lock it there (short, so that
    // the line of a million-byte log still fits the bar).
    if (const auto cost = last_lock_cost(log_position)) {
        const size_t length = std::strlen(text);
        std::snprintf(text + length, size - length, "  lock %d/%d", cost->used, cost->fewest);
    }
}

void draw_status_line()
{
    format_status_line(text_buffer, sizeof text_buffer);
    draw_text_scaled(text_buffer, bar_margin(), bar_row_y(1), bar_scale());
}

void draw_view_bar()
{
    font = main_font;
    draw_track();
    draw_status_line();
    draw_text_scaled(help_line, bar_margin(), bar_row_y(2), bar_scale());
    draw_text_scaled(bar_message, bar_margin(), bar_row_y(3), bar_scale());
}

// ---------------------------------------------------------------- going places

// What the frame did, for -timing. The seek's CPU time is its own thread's: on a busy machine
// the clock on the wall also counts the time the scheduler gave to other programs.
int64_t seek_from = -1;  // the position before the frame's first seek, -1 for none
int64_t seek_micros;     // time spent seeking in this frame, by the clock
int64_t seek_cpu_micros; // CPU time spent seeking in this frame
uint64_t counter_hz;     // SDL's performance counter ticks a second

int64_t micros_since(uint64_t start)
{
    return static_cast<int64_t>((SDL_GetPerformanceCounter() - start) * 1000000 / counter_hz);
}

int64_t cpu_micros(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int64_t thread_cpu_micros()
{
    return cpu_micros(CLOCK_THREAD_CPUTIME_ID);
}

// All threads: the GL driver draws the picture in threads of its own.
int64_t process_cpu_micros()
{
    return cpu_micros(CLOCK_PROCESS_CPUTIME_ID);
}

void go_to(int64_t position)
{
    if (seek_from < 0) {
        seek_from = log_position;
    }
    const uint64_t start = SDL_GetPerformanceCounter();
    const int64_t cpu_start = thread_cpu_micros();
    seek_log_position(position);
    seek_cpu_micros += thread_cpu_micros() - cpu_start;
    seek_micros += micros_since(start);
}

void go_to_next_lock()
{
    go_to(next_lock_position(log_position));
}

void go_to_previous_lock()
{
    go_to(previous_lock_position(log_position));
}

// Stepping is for looking closely: it stops the play.
void step_forward()
{
    playing = 0;
    go_to(log_position + 1);
}

void step_back()
{
    playing = 0;
    go_to(log_position - 1);
}

void go_to_start()
{
    go_to(0);
}

void go_to_end()
{
    go_to(log_size());
}

void play_or_pause()
{
    if (!playing && log_position == log_size()) {
        go_to(0); // at the end, play starts again from the start
    }
    playing = !playing;
    frames_to_next_byte = 0;
}

void play_faster()
{
    speed_step = std::min(speed_step + 1, fastest_speed_step);
}

void play_slower()
{
    speed_step = std::max(speed_step - 1, slowest_speed_step);
}

// Plays on `bytes` bytes one at a time, and lets the loudest of what they sound like be heard:
// at x1 and slower, each byte's own sound.
void play_bytes_heard(int64_t bytes)
{
    sound_cues loudest;
    for (int64_t i = 0; i < bytes && log_position < log_size(); i++) {
        const sound_reading before = read_sound_reading();
        go_to(log_position + 1);
        const sound_cues cues = cues_of_command(before, read_sound_reading());
        if (cues.count > 0 && (loudest.count == 0 || loudest_cue(cues).effect > loudest_cue(loudest).effect)) {
            loudest = cues;
        }
    }
    play_sound_cues(loudest);
}

// One frame of play: like the game's replay, bytes are carried out after the frame's keys.
void play_on()
{
    if (!playing) {
        return;
    }
    if (speed_step < 0) {
        if (frames_to_next_byte > 0) {
            frames_to_next_byte--;
            return;
        }
        frames_to_next_byte = (1 << -speed_step) - 1;
    }
    play_bytes_heard(speed_step >= 0 ? int64_t{1} << speed_step : 1);
    if (log_position == log_size()) {
        playing = 0;
        std::printf("End of the log: paused at byte %" PRId64 ".\n", log_position);
        std::fflush(stdout);
    }
}

// ---------------------------------------------------------------- play on from here (B)

// Writes the first `count` bytes of the log to `name`, whole or not at all, and only where no
// file of that name exists. Returns 0, EEXIST when the name is taken, or the errno of what
// failed with the reason in *why.
int write_log_prefix(const char* name, int64_t count, std::string* why)
{
    struct stat status {};
    if (lstat(name, &status) == 0) {
        *why = std::strerror(EEXIST);
        return EEXIST;
    }
    output_file file;
    if (!open_output_file(&file, name)) {
        *why = file.error;
        return file.error_number;
    }
    const size_t size = static_cast<size_t>(count);
    errno = 0;
    if (std::fwrite(log_bytes.data(), 1, size, file.stream) != size) {
        const int error = errno != 0 ? errno : EIO;
        abandon_output_file(&file);
        *why = std::strerror(error);
        return error;
    }
    if (!commit_new_output_file(&file)) {
        *why = file.error;
        return file.error_number; // EEXIST: the name was taken while we wrote
    }
    return 0;
}

void say(const char* screen_text, const std::string& stdout_text)
{
    std::snprintf(bar_message, sizeof bar_message, "%s", screen_text);
    std::printf("%s\n", stdout_text.c_str());
    std::fflush(stdout);
}

std::string game_command()
{
    return *block_option_name != '\0' ? std::string("morvat-quob ") + block_option_name : "morvat-quob";
}

// Where B puts the log: the installed game's directory, which it replays "imovelog.txt" from
// wherever it is started; else the current directory, for a game started there.
struct play_on_place {
    std::string directory; // "" for the current directory
    std::string path(const std::string& name) const { return directory.empty() ? name : directory + "/" + name; }
};

std::string written_bytes(int64_t count)
{
    return "the first " + std::to_string(count) + " bytes of \"" + log_path + "\"";
}

void say_written(const play_on_place& place, int64_t count)
{
    const std::string at = std::to_string(count);
    char screen[128];
    if (place.directory.empty()) {
        std::snprintf(screen, sizeof screen, "Wrote imovelog.txt: run %s here to play on from byte %s",
                      game_command().c_str(), at.c_str());
        say(screen, "Wrote " + written_bytes(count) + " to \"imovelog.txt\". To play on from byte " + at +
                        ", start the game in this directory (" + game_command() +
                        "): it replays \"imovelog.txt\", then takes the keyboard.");
        return;
    }
    std::snprintf(screen, sizeof screen, "Wrote the game's imovelog.txt: %s plays on from byte %s",
                  game_command().c_str(), at.c_str());
    say(screen, "Wrote " + written_bytes(count) + " to \"" + place.path("imovelog.txt") +
                    "\", where the installed game replays it. To play on from byte " + at + ", start the game (" +
                    game_command() + "): it replays that file, then takes the keyboard.");
}

void say_written_beside(const play_on_place& place, int64_t count, const std::string& name)
{
    const std::string at = std::to_string(count);
    const std::string screen = place.directory.empty()
                                   ? "Wrote " + name + " (imovelog.txt exists): copy it to imovelog.txt"
                                   : "Wrote " + name + " beside the game's imovelog.txt: copy it over that";
    const std::string start = place.directory.empty() ? "start the game in this directory (" + game_command() + ")."
                                                      : "start the game (" + game_command() + ").";
    say(screen.c_str(), "\"" + place.path("imovelog.txt") + "\" is there already and stays as it is. Wrote " +
                            written_bytes(count) + " to \"" + place.path(name) + "\". To play on from byte " + at +
                            ", copy it to \"" + place.path("imovelog.txt") + "\" and " + start);
}

int32_t something_failed; // 1 once a B could not write its log or an F ran out of memory: status 1 at the end

// The game replays "imovelog.txt" and then takes the keyboard, so that is the file to write.
// One already there is never replaced: the log goes to a new "playon-<position>.txt" instead.
// A page plays on itself: it opens the game's page with the bytes.
void write_play_on_log()
{
    const int64_t count = log_position;
    if (host_plays_on(count)) {
        const std::string text =
            "Opening the game's page: it replays the first " + std::to_string(count) + " bytes, then takes the keys.";
        say(text.c_str(), text);
        return;
    }
    const play_on_place place{installed_game_directory()};
    std::string why;
    int error = write_log_prefix(place.path("imovelog.txt").c_str(), count, &why);
    if (error == 0) {
        say_written(place, count);
        return;
    }
    std::string name;
    for (int32_t attempt = 1; error == EEXIST && attempt <= 100; attempt++) {
        name = "playon-" + std::to_string(count) + (attempt > 1 ? "-" + std::to_string(attempt) : "") + ".txt";
        error = write_log_prefix(place.path(name).c_str(), count, &why);
    }
    if (error != 0) {
        const std::string message =
            std::string("Could not write ") + place.path(name.empty() ? "imovelog.txt" : name) + ": " + why;
        say(message.c_str(), message);
        something_failed = 1;
        return;
    }
    say_written_beside(place, count, name);
}

// ---------------------------------------------------------------- a perfect clear from here (F)

void show_on_bar(const char* text)
{
    std::snprintf(bar_message, sizeof bar_message, "%s", text);
}

void branch_opened(int64_t)
{
    playing = 0;
}

void note_failure()
{
    something_failed = 1;
}

void find_perfect_clear_here()
{
    find_perfect_clear_from(log_position, {show_on_bar, say, branch_opened, note_failure});
}

void show_fewest_here()
{
    open_fewest_branch(log_position, {show_on_bar, say, branch_opened, note_failure});
}

// ---------------------------------------------------------------- keys and the mouse

void quit_view()
{
    running = 0;
}

struct view_key {
    SDL_Keycode key;
    int32_t repeats; // 1: a key held down acts again at the keyboard's repeat rate
    void (*action)();
};

// '+' is Shift and '=' on many keyboards, and SDL names the key by its '='.
constexpr view_key view_keys[] = {
    {SDLK_RIGHT, 1, go_to_next_lock}, {SDLK_LEFT, 1, go_to_previous_lock},  {SDLK_PERIOD, 1, step_forward},
    {SDLK_COMMA, 1, step_back},       {SDLK_HOME, 0, go_to_start},          {SDLK_END, 0, go_to_end},
    {SDLK_SPACE, 0, play_or_pause},   {SDLK_PLUS, 1, play_faster},          {SDLK_EQUALS, 1, play_faster},
    {SDLK_KP_PLUS, 1, play_faster},   {SDLK_MINUS, 1, play_slower},         {SDLK_KP_MINUS, 1, play_slower},
    {SDLK_b, 0, write_play_on_log},   {SDLK_f, 0, find_perfect_clear_here}, {SDLK_g, 0, show_fewest_here},
    {SDLK_ESCAPE, 0, quit_view},
};

void handle_view_key(const SDL_KeyboardEvent& key)
{
    for (const view_key& entry : view_keys) {
        if (entry.key == key.keysym.sym && (key.repeat == 0 || entry.repeats)) {
            entry.action();
            return;
        }
    }
    if (key.repeat == 0 && view_other_key != nullptr) {
        view_other_key(key.keysym.sym);
    }
}

int32_t dragging; // 1 while the left button, pressed on the bar, is held

void handle_view_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        running = 0;
        break;
    case SDL_KEYDOWN:
        handle_view_key(event.key);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.y >= screen_height) {
            dragging = 1;
            go_to(position_clicked(event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (dragging) {
            go_to(position_at_x(event.motion.x));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            dragging = 0;
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- the frame loop

int64_t frames_shown;
int64_t worst_frame_micros;

// The costs of the track's marks are found a slice a frame; the frame draws in the rest.
constexpr auto lock_costs_slice = std::chrono::milliseconds(2);

// Sleeps through most of the wait, so a viewer left open costs little, and spins the last
// millisecond as the game does, to keep its pacing.
void wait_for_frame_deadline()
{
    // Wrap-safe, as the game's own wait: the difference of two tick readings, taken as signed.
    const int32_t left = static_cast<int32_t>(frame_deadline_ticks - SDL_GetTicks());
    if (left > 1) {
        SDL_Delay(static_cast<uint32_t>(left - 1));
    }
    spin_until_deadline();
}

// The frame's work is everything but the wait: keys, seeks, drawing and the present. Its CPU
// time, all threads together, is what it needs of the machine; the clock also counts the time
// other programs had.
void report_frame_timing(int64_t work_micros, int64_t work_cpu_micros)
{
    worst_frame_micros = std::max(worst_frame_micros, work_micros);
    if (timing_asked && seek_from >= 0) {
        std::printf("frame %" PRId64 ": seek %" PRId64 " -> %" PRId64 " in %" PRId64 " us (CPU %" PRId64
                    " us), frame work %" PRId64 " us (CPU %" PRId64 " us) of %d us\n",
                    frames_shown, seek_from, log_position, seek_micros, seek_cpu_micros, work_micros, work_cpu_micros,
                    frame_delay_ms * 1000);
        std::fflush(stdout);
    }
    seek_from = -1;
    seek_micros = 0;
    seek_cpu_micros = 0;
}

void run_view_frame()
{
    start_frame_clock();
    const uint64_t work_start = SDL_GetPerformanceCounter();
    const int64_t work_cpu_start = process_cpu_micros();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handle_view_event(event);
    }
    play_on();
    go_on_finding_perfect_clear();
    go_on_with_lock_costs(lock_costs_slice);
    draw_position_picture(log_position, fps);
    draw_view_bar();
    SDL_RenderPresent(renderer);
    frames_shown++;
    report_frame_timing(micros_since(work_start), process_cpu_micros() - work_cpu_start);
    if (wait_in_frame) { // a browser paces the frames itself
        wait_for_frame_deadline();
    }
}

void set_up_view_loop()
{
    frame_delay_ms = 1000 / fps;
    playing = play_at_start;
    running = 1;
}

void report_view_timing()
{
    if (timing_asked) {
        std::printf("frames %" PRId64 ", worst frame work %" PRId64 " us\n", frames_shown, worst_frame_micros);
    }
}

// ---------------------------------------------------------------- start and end

// Without a FILE an installed viewer shows the installed game's newest game: the newest it
// kept in its "games", else its "omovelog.txt".
void choose_default_log()
{
    static std::string installed_log;
    const std::string directory = installed_game_directory();
    if (log_path != no_file_given || directory.empty()) {
        return;
    }
    installed_log = newest_kept_game(directory + "/" + kept_games_directory);
    if (installed_log.empty()) {
        installed_log = directory + "/omovelog.txt";
    }
    log_path = installed_log.c_str();
}

int open_log()
{
    const std::string problem = read_log_file(log_path);
    if (!problem.empty()) {
        std::fprintf(stderr, "morvat-view: %s\n", problem.c_str());
        return 1;
    }
    rules_messages = 0;
    note_block_option();
    spawn_block();
    const uint64_t start = SDL_GetPerformanceCounter();
    try {
        index_log();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "morvat-view: not enough memory to index \"%s\" (%" PRId64 " bytes)\n", log_path,
                     log_size());
        return 1;
    }
    std::printf("Opened \"%s\": %" PRId64 " bytes, %" PRId64 " locks (indexed in %" PRId64 " ms).\n", log_path,
                log_size(), lock_count(), micros_since(start) / 1000);
    std::fflush(stdout);
    seek_log_position(0);
    start_lock_cost_track();
    return 0;
}

int open_view_window()
{
    if (fullscreen_asked) {
        screen_width = fullscreen_screen_width;
        screen_height = fullscreen_screen_height;
    }
    // Fullscreen, the window is the desktop (asked for at the game's fullscreen size, which is
    // what it stays without a window manager), and SDL scales the picture and the bar to fit.
    const uint32_t flags = fullscreen_asked ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    const int32_t window_height = fullscreen_asked ? screen_height : screen_height + bar_height();
    if (open_window("Morvat Quob replay viewer", screen_width, window_height, flags) != 0) {
        return 1;
    }
    if (fullscreen_asked) {
        SDL_RenderSetLogicalSize(renderer, screen_width, screen_height + bar_height());
    }
    return 0;
}

} // namespace

void (*view_other_key)(int32_t key) = nullptr;

int check_view_command_line(int argc, char** argv)
{
    log_path = no_file_given;
    fullscreen_asked = play_at_start = timing_asked = 0;
    return read_view_options(argc, argv);
}

const char* view_status_line()
{
    static char status[160];
    format_status_line(status, sizeof status);
    return status;
}

int view_main(int argc, char** argv)
{
    if (const int status = read_view_options(argc, argv)) {
        return status;
    }
    counter_hz = SDL_GetPerformanceFrequency();
    // A file size limit makes B's write fail with EFBIG, said as a full disk is, instead of
    // ending the viewer with the log half written beside its name.
    std::signal(SIGXFSZ, SIG_IGN);
    choose_default_log();
    if (const int status = open_log()) {
        return status;
    }
    const char* font_path = find_font_image(argv[0]);
    if (font_path == nullptr) {
        std::fprintf(stderr, "morvat-view: cannot find the game's font image \"%s\"\n", font_image_in_directory);
        return 1;
    }
    if (open_view_window() != 0) {
        return 1;
    }
    if (set_up_position_pictures(font_path) == 0) {
        close_window();
        return 1;
    }
    start_sound();
    std::snprintf(bar_message, sizeof bar_message, "%s", click_hint);
    set_up_view_loop();
    if (!run_view_frames(run_view_frame)) {
        return 0; // a page keeps the viewer, and main() returns into the page at once
    }
    report_view_timing();
    finish_position_pictures();
    close_sound_device();
    close_window();
    return std::fflush(stdout) == 0 && !something_failed ? 0 : 1;
}
