// morvat-replay's command line: the options, their values and the combinations refused.
#include "replay/replay_options.h"
#include "common/option_reader.h"
#include "common/output_file.h"
#include "draw/draw.h"
#include "game/game.h"
#include "studio/video_file.h"

#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr int32_t shortest_delay_ms = 10;    // one hundredth of a second, the GIF's unit
constexpr int32_t longest_delay_ms = 655350; // 65535 hundredths, the most a GIF holds

constexpr tool_usage replay_usage = {
    "morvat-replay",
    "usage: morvat-replay [-longboi] [-tgirl] [-o OUT] [-at N] [-pieces] [-png OUT] [-gif OUT]\n"
    "                     [-wav OUT] [-video OUT] [-every N] [-delay MS] [-fps=N] [-fullscreen] FILE\n"
    "       morvat-replay -puzzle PUZZLE [options but -longboi, -tgirl, -at] FILE\n"};

} // namespace

int replay_usage_error(const std::string& problem)
{
    return usage_error(replay_usage, problem);
}

namespace {

// One of the tool's own options, read into *chosen; false when `argument` is none of them.
bool read_replay_option(option_reader* reader, const char* argument, replay_options* chosen)
{
    // Read at the reader's full width first and narrowed into the options only once the range is
    // known to hold.
    long long delay_ms = 0;
    if (std::strcmp(argument, "-o") == 0) {
        chosen->output = option_value(reader, "a file name");
    } else if (std::strcmp(argument, "-png") == 0) {
        chosen->png = option_value(reader, "a file name");
    } else if (std::strcmp(argument, "-gif") == 0) {
        chosen->gif = option_value(reader, "a file name");
    } else if (std::strcmp(argument, "-wav") == 0) {
        chosen->wav = option_value(reader, "a file name");
    } else if (std::strcmp(argument, "-video") == 0) {
        chosen->video = option_value(reader, "a file name");
        // The null test has to come first: a missing value leaves no name to look at. An empty
        // kind means the ending is none of the three, so a name like out.avi is refused here,
        // before any frame is drawn.
        if (chosen->video != nullptr && *video_kind_of(chosen->video) == '\0') {
            refuse_value(reader, "a name ending in .mkv, .mp4 or .webm", chosen->video);
        }
    } else if (std::strcmp(argument, "-at") == 0) {
        // The flag is kept apart from the number because -at 0 is a real request: it stops before
        // the first byte, while no -at at all reads to the end of FILE.
        chosen->stop_given = whole_number_value(reader, "a number of bytes", 0, no_upper_limit, &chosen->stop_at);
    } else if (std::strcmp(argument, "-every") == 0) {
        // At least 1, because the recording takes the position modulo this number to choose which
        // frames get a picture.
        whole_number_value(reader, "a number of locks", 1, no_upper_limit, &chosen->every);
    } else if (std::strcmp(argument, "-delay") == 0) {
        // A refused value leaves the default delay in place. The upper bound also makes the
        // narrowing to 32 bits lossless.
        if (whole_number_value(reader, "milliseconds", shortest_delay_ms, longest_delay_ms, &delay_ms)) {
            chosen->delay_ms = static_cast<int32_t>(delay_ms);
        }
    } else if (std::strcmp(argument, "-puzzle") == 0) {
        chosen->puzzle = option_value(reader, "a puzzle file");
    } else if (std::strcmp(argument, "-pieces") == 0) {
        chosen->pieces = true;
    } else if (std::strcmp(argument, "-fullscreen") == 0) {
        // The size goes into the drawing code's globals, not into *chosen, so it must be set
        // before the GIF or video is opened with it.
        screen_width = fullscreen_screen_width;
        screen_height = fullscreen_screen_height;
    } else {
        // -fps=N as the game reads it: what leaves the game's rate alone leaves the default.
        return read_fps_argument(reader, fps_refusal::as_by_the_game, &chosen->fps);
    }
    return true;
}

} // namespace

// Each argument is offered in turn to the block options, the tool's own options and the
// unknown-option check; what none of them takes is read as FILE.
int read_replay_options(int argc, char** argv, replay_options* chosen)
{
    option_reader reader{replay_usage, argc, argv};
    while (const char* argument = next_argument(&reader)) {
        // The order matters: each test runs only if the ones before it did not take the argument,
        // so an option is never mistaken for FILE.
        if (apply_block_option(argument) == block_option::none && !read_replay_option(&reader, argument, chosen) &&
            !refuse_unknown_option(&reader)) {
            read_operand(&reader, "FILE", &chosen->input);
        }
    }
    require_operand(&reader, "FILE", chosen->input);
    // Checked after the loop, so that -puzzle may stand before or after the options it excludes,
    // and only when no error has been reported yet. A block count below the total shows that a
    // block option was applied.
    if (reader.status == 0 && chosen->puzzle != nullptr) {
        // The puzzle names its blocks and where its log is checked from: its start, then the end.
        if (block_type_count != block_type_total) {
            return replay_usage_error("-longboi and -tgirl are not for -puzzle: a puzzle names its blocks");
        }
        if (chosen->stop_given) {
            return replay_usage_error("-at is not for -puzzle: a result is checked to the end of its log");
        }
    }
    return reader.status;
}

// Returns 0 when no output clashes, else the status of the first clash found, FILE being compared
// before PUZZLE.
int refuse_output_that_is_the_input(const replay_options& chosen)
{
    const std::pair<const char*, const char*> inputs[] = {{"FILE", chosen.input}, {"PUZZLE", chosen.puzzle}};
    const std::pair<const char*, const char*> outputs[] = {{"-o", chosen.output},
                                                           {"-png", chosen.png},
                                                           {"-gif", chosen.gif},
                                                           {"-wav", chosen.wav},
                                                           {"-video", chosen.video}};
    for (const auto& [what, input_path] : inputs) {
        struct stat input {};
        // Only an existing regular file can be lost by being replaced. An input that cannot be
        // examined is passed over here, and opening it later reports the error.
        if (input_path == nullptr || stat(input_path, &input) != 0 || !S_ISREG(input.st_mode)) {
            continue;
        }
        for (const auto& [option, path] : outputs) {
            if (path != nullptr && same_file(path, input_path)) {
                return refuse_output_onto_input(replay_usage, option, path, what, input_path);
            }
        }
    }
    return 0;
}
