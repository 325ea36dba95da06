// The command line: block modes, fullscreen, the frame rate, the sound, the coach, the keys in
// effect, and a puzzle to play.
#include "app/app.h"
#include "coach/coach.h"
#include "common/fps_option.h"
#include "game/game.h"
#include "controls/keys_file.h"
#include "controls/keys_text.h"
#include "sound/sound.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The argument must start with "-fps=", which the caller has checked, since the value is read from
// offset 5: "-fps=30" hands over "30". Only a reading of number stores into fps; the other
// outcomes leave the rate as it was.
void change_fps(const char* argument)
{
    std::puts("Changing fps:");
    int32_t value = 0;
    switch (read_fps_value(argument + 5, &value)) {
    case fps_reading::number:
        fps = value;
        std::printf("fps is now set to %d\n", fps);
        break;
    // No value was given, so the message reports the rate already in force.
    case fps_reading::nothing:
        std::printf("fps is now set to %d\n", fps);
        break;
    case fps_reading::not_a_number:
        break;
    case fps_reading::out_of_range:
        std::printf("fps value \"%s\" refused: it must be a whole number from 1 to %d. fps stays %d.\n", argument + 5,
                    INT32_MAX, fps);
        break;
    }
}

// -volume=N: 0 to 100; anything else is refused, as a bad -fps= is, and the volume stays.
void change_volume(const char* argument)
{
    if (!read_volume_value(argument + 8, &sound_volume)) {
        std::printf("volume value \"%s\" refused: it must be a whole number from 0 to %d. volume stays %d.\n",
                    argument + 8, full_sound_volume, sound_volume);
    }
}

bool asks_for_keys(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-print-keys") == 0) {
            return true;
        }
    }
    return false;
}

// Prints the keys in effect as a keys file and nothing else on stdout, so that the output can
// become one: a problem with the keys file goes to stderr alone. 1 when stdout fails.
int print_keys()
{
    use_keys_file(0);
    std::fputs(keys_text(keys_in_effect).c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "The keys could not be printed: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

// -coach, -coach=strict and -coach=strict:N come first: the keys in effect depend on them. A
// refused one ends the program with status 1 before anything starts. Returns -1 to go on.
int read_coach_options(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        std::string problem;
        if (read_coach_option(argv[i], &coach_chosen, &problem) == coach_option::refused) {
            std::puts(problem.c_str());
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 1;
        }
    }
    return -1;
}

void say_coach_is_on()
{
    if (coach_chosen.mode == coach_mode::strict) {
        std::printf("Coach on, strict practice: a block that takes more than %d extra commands is put back.\n",
                    coach_chosen.allowed_extra);
    } else if (coach_chosen.mode == coach_mode::on) {
        std::puts(
            "Coach on: every lock's commands and the fewest; retry-block and show-fewest on their keys (R and "
            "G unless the keys file says otherwise).");
    }
}

} // namespace

int parse_command_line(int argc, char** argv)
{
    if (const int status = read_coach_options(argc, argv); status >= 0) {
        return status;
    }
    if (asks_for_keys(argc, argv)) {
        return print_keys();
    }
    const char* puzzle_path = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* argument = argv[i];
        std::printf("argv[%i]=%s\n", i, argument);
        if (std::strcmp(argument, "-puzzle") == 0) {
            if (i + 1 == argc) {
                std::puts("-puzzle needs a puzzle file.");
                std::fprintf(stderr, "-puzzle needs a puzzle file.\n");
                return 1;
            }
            puzzle_path = argv[++i]; // the file's name, whatever it looks like, is no option
            std::printf("argv[%i]=%s\n", i, puzzle_path);
            continue;
        }
        switch (apply_block_option(argument)) {
        case block_option::long_boi:
            std::puts("Long Boi mode activated! Only the I blocks will spawn!");
            break;
        case block_option::t_girl:
            std::puts("T Girl mode activated! Only the T blocks will spawn!");
            break;
        case block_option::none:
            break;
        }
        if (std::strcmp(argument, "-fullscreen") == 0) {
            screen_width = fullscreen_screen_width;
            screen_height = fullscreen_screen_height;
            window_flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
        if (std::strcmp(argument, "-fps") == 0) {
            std::printf("Default fps is %d\n", fps);
            return 1;
        }
        if (std::strncmp(argument, "-fps=", 5) == 0) {
            change_fps(argument);
        }
        if (std::strcmp(argument, "-mute") == 0) {
            sound_muted = 1;
        }
        if (std::strncmp(argument, "-volume=", 8) == 0) {
            change_volume(argument);
        }
    }
    // Last, so that the puzzle's blocks are the game's whatever the options said.
    const int status = puzzle_path != nullptr ? read_puzzle_file(puzzle_path) : -1;
    if (status < 0) {
        say_coach_is_on();
    }
    return status;
}
