// morvat-replay: carries out a move log file the way the game's replay does, without a
// window and as fast as the machine allows, then prints the final state. It can stop early,
// list the locks, draw the game's screen at the end (a PNG) or at every lock (a GIF), and
// record the replay as the game plays it, one command a frame: its sound (a WAV) or a video
// with its sound.
//
//   morvat-replay [-longboi] [-tgirl] [-o OUT] [-at N] [-pieces] [-png OUT] [-gif OUT]
//                 [-wav OUT] [-video OUT] [-every N] [-delay MS] [-fps=N] [-fullscreen] FILE
//
// Every file it writes is written whole or not at all (common/output_file.h), and none may be
// FILE itself.
#include "replay/replay_tool.h"
#include "replay/replay_options.h"
#include "common/option_reader.h"
#include "draw/draw.h"
#include "game/game.h"
#include "input/input.h"
#include "common/output_file.h"
#include "common/small_file.h"
#include "solve/lock_costs.h"
#include "solve/placements.h"
#include "solve/puzzle.h"
#include "solve/puzzle_rules.h"
#include "sound/sound.h"
#include "sound/wav_file.h"
#include "studio/game_colours.h"
#include "studio/gif_file.h"
#include "studio/png_file.h"
#include "studio/position_picture.h"
#include "studio/video_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---------------------------------------------------------------- a puzzle's result

// With -puzzle, FILE is a result to check: the puzzle's start, then commands that reach its goal
// at FILE's last byte, as the game writes them. The verdict is the game's own (puzzle_watch).
struct result_check {
    std::optional<solve::puzzle> puzzle;
    solve::puzzle_watch watch;
    std::string refusal; // FILE is no such result: "Not solved: ..." for a log the game cannot write
};

result_check checked; // FILE against -puzzle's puzzle

constexpr int result_not_solved_status = 4;

// The puzzle read and its start tried on the rules, which are put back for the replay. Returns
// 0, 1 when the file cannot be read, 2 when it is no puzzle.
int read_result_puzzle(const replay_options& chosen)
{
    std::string text;
    bool opened = false;
    const int error = read_small_file(chosen.puzzle, solve::longest_puzzle_file, &text, &opened);
    if (error == EFBIG) {
        return replay_usage_error(std::string("PUZZLE \"") + chosen.puzzle + "\" is longer than " +
                                  std::to_string(solve::longest_puzzle_file) + " bytes, which no puzzle needs");
    }
    if (error != 0) {
        std::fprintf(stderr, "morvat-replay: cannot %s \"%s\": %s\n", opened ? "read" : "open", chosen.puzzle,
                     std::strerror(error));
        return 1;
    }
    std::string problem;
    checked.puzzle = solve::read_puzzle(text, &problem);
    if (checked.puzzle) {
        problem = solve::start_puzzle_on_new_game(*checked.puzzle);
        reset_game_state();
        solve::use_puzzle_blocks(*checked.puzzle);
        if (checked.puzzle->target) {
            outline_target(solve::target_letters(*checked.puzzle->target).c_str()); // in the pictures
        }
    }
    if (!problem.empty()) {
        return replay_usage_error(std::string("PUZZLE \"") + chosen.puzzle + "\", " + problem);
    }
    return 0;
}

// Whether FILE is found to be no result, or not to solve the puzzle: the rest of it is read no more.
bool result_is_decided()
{
    return !checked.refusal.empty() || checked.watch.verdict().outcome == solve::puzzle_outcome::not_solved;
}

// Before byte `index` (0 from FILE's start) is carried out: false once FILE is found to be no
// result, or is decided.
bool result_takes_byte(unsigned char byte, int64_t index)
{
    const std::string& start = checked.puzzle->start;
    if (result_is_decided()) {
        return false;
    }
    if (checked.watch.verdict().outcome == solve::puzzle_outcome::solved) {
        checked.refusal = "Not solved: the log goes on after the goal was reached (byte " + std::to_string(index + 1) +
                          "): the game ends a puzzle there.";
        return false;
    }
    if (index < static_cast<int64_t>(start.size()) && byte != static_cast<unsigned char>(start[index])) {
        checked.refusal = "Not solved: the log does not begin with the puzzle's start (byte " +
                          std::to_string(index + 1) + " differs).";
        return false;
    }
    return true;
}

// After byte `index` was carried out, the move log at `count_before` before it.
void result_after_byte(int64_t index, int32_t count_before)
{
    const int64_t start_length = static_cast<int64_t>(checked.puzzle->start.size());
    if (move_count != count_before + 1) {
        checked.refusal = "Not solved: byte " + std::to_string(index + 1) +
                          " of the log does nothing, and the game writes no such byte.";
    } else if (index + 1 == start_length) {
        checked.watch.begin(*checked.puzzle);
    } else if (index + 1 > start_length) {
        checked.watch.after_command();
    }
}

// ---------------------------------------------------------------- pictures

gif_animation animation;
int64_t last_gif_position = -1; // the position of the GIF's latest frame
int64_t locks_since_frame;      // locks since the GIF's latest frame, for -every

// ---------------------------------------------------------------- progress of a long -gif or -video

// On a terminal, a GIF or a video of a long log shows how far it has come, on one line of
// stderr that is written over a few times a second; redirected, stderr gets nothing but errors.
struct progress_line {
    bool shown = false;   // stderr is a terminal
    long long total = -1; // FILE's bytes (or -at), -1 when unknown (a pipe)
    bool written = false; // a line is on the terminal, to be ended
    std::chrono::steady_clock::time_point next_update;
};

progress_line progress;
constexpr auto progress_interval = std::chrono::milliseconds(250);

video_file video;

void start_progress()
{
    progress.shown = isatty(STDERR_FILENO) != 0;
    progress.next_update = std::chrono::steady_clock::now() + progress_interval;
}

// The video's frames when there is one, else the GIF's.
void show_progress(int64_t position, bool last)
{
    const auto now = std::chrono::steady_clock::now();
    if (!progress.shown || (!last && now < progress.next_update)) {
        return;
    }
    progress.next_update = now + progress_interval;
    const char* what = video.format != nullptr ? "-video" : "-gif";
    const long long frames = video.format != nullptr ? video.frames : animation.frames;
    if (progress.total > 0) {
        std::fprintf(stderr, "\rmorvat-replay: %s: byte %lld of %lld (%lld%%), %lld frames ", what,
                     static_cast<long long>(position), progress.total,
                     static_cast<long long>(position) * 100 / progress.total, frames);
    } else {
        std::fprintf(stderr, "\rmorvat-replay: %s: byte %lld, %lld frames ", what, static_cast<long long>(position),
                     frames);
    }
    progress.written = true;
}

void end_progress()
{
    if (progress.written) {
        std::fputc('\n', stderr);
        progress.written = false;
    }
}

int fail(const char* path, const std::string& problem)
{
    std::fprintf(stderr, "morvat-replay: \"%s\": %s\n", path, problem.c_str());
    return 1;
}

// The off-screen screen and the drawing code; 1 when they cannot be set up.
int set_up_pictures(const char* program)
{
    const char* font_path = find_font_image(program);
    if (font_path == nullptr) {
        std::fprintf(stderr, "morvat-replay: cannot find the game's font image \"%s\"\n", font_image_in_directory);
        return 1;
    }
    if (!open_offscreen_screen() || !set_up_position_pictures(font_path)) {
        return 1;
    }
    return 0;
}

// The picture drawn goes to the GIF as it is, and the next one is drawn into another buffer,
// which the GIF has made black: the picture's clear need not fill it again.
std::vector<uint32_t> gif_picture;
bool gif_picture_black = false;

int add_gif_frame_at(const replay_options& chosen, int64_t position)
{
    draw_position_picture(position, chosen.fps);
    exchange_offscreen_pixels(&gif_picture, gif_picture_black);
    const std::string problem = add_gif_frame_of_picture(&animation, &gif_picture, offscreen_black());
    gif_picture_black = true;
    if (!problem.empty()) {
        return fail(chosen.gif, problem);
    }
    last_gif_position = position;
    return 0;
}

int start_gif(const replay_options& chosen)
{
    start_progress();
    const std::string problem = open_gif_animation(&animation, chosen.gif, screen_width, screen_height,
                                                   gif_delay_centiseconds(chosen.delay_ms), game_picture_colours());
    if (!problem.empty()) {
        return fail(chosen.gif, problem);
    }
    return add_gif_frame_at(chosen, 0);
}

// The last frame shows the end, unless the last lock was the last byte.
int finish_gif(const replay_options& chosen, int64_t position)
{
    if (last_gif_position != position && add_gif_frame_at(chosen, position) != 0) {
        return 1;
    }
    show_progress(position, true);
    end_progress();
    const std::string problem = close_gif_animation(&animation);
    return problem.empty() ? 0 : fail(chosen.gif, problem);
}

int write_png_at(const replay_options& chosen, int64_t position)
{
    draw_position_picture(position, chosen.fps);
    const std::string problem = write_offscreen_png(chosen.png);
    return problem.empty() ? 0 : fail(chosen.png, problem);
}

// ---------------------------------------------------------------- sound and video

// The replay as the game plays it: frame f shows position f (see studio/position_picture.h),
// and the sound of byte i starts with frame i + 1, the first that shows what it did. The
// effects play at full volume; the sound ends with the last effect's end, and a video's
// pictures go on showing the end until then.

wav_file wav;
std::vector<int16_t> mixed; // the samples of one frame

bool recording(const replay_options& chosen)
{
    return chosen.wav != nullptr || chosen.video != nullptr;
}

// `count` samples mixed, to the WAV and the video.
int hand_on_sound(const replay_options& chosen, int32_t count)
{
    mixed.resize(static_cast<size_t>(count));
    mix_sound(mixed.data(), count);
    if (chosen.wav != nullptr) {
        const std::string problem = add_wav_samples(&wav, mixed.data(), count);
        if (!problem.empty()) {
            return fail(chosen.wav, problem);
        }
    }
    if (chosen.video != nullptr) {
        const std::string problem = add_video_sound(&video, mixed.data(), count);
        if (!problem.empty()) {
            return fail(chosen.video, problem);
        }
    }
    return 0;
}

int mix_frame(const replay_options& chosen, int64_t frame)
{
    const int64_t start = frame_start_sample(frame, chosen.fps);
    return hand_on_sound(chosen, static_cast<int32_t>(frame_start_sample(frame + 1, chosen.fps) - start));
}

// The picture drawn last, once more (the end, held while the sound lasts).
int add_video_picture_again(const replay_options& chosen)
{
    const std::string problem =
        add_video_frame(&video, static_cast<const uint32_t*>(offscreen_surface->pixels), offscreen_surface->pitch);
    return problem.empty() ? 0 : fail(chosen.video, problem);
}

int add_video_picture_at(const replay_options& chosen, int64_t position)
{
    draw_position_picture(position, chosen.fps);
    SDL_RenderFlush(renderer);
    return add_video_picture_again(chosen);
}

// A video's picture shows every `every` frames: a frame rate of fps / every.
int32_t video_unit(const replay_options& chosen)
{
    return static_cast<int32_t>(chosen.every);
}

int start_recording(const replay_options& chosen)
{
    make_sound_effects();
    stop_all_sound();
    sound_volume = full_sound_volume;
    sound_muted = 0;
    apply_sound_volume();
    if (chosen.wav != nullptr) {
        const std::string problem = open_wav_file(&wav, chosen.wav);
        if (!problem.empty()) {
            return fail(chosen.wav, problem);
        }
    }
    if (chosen.video != nullptr) {
        start_progress();
        const std::string problem =
            open_video_file(&video, chosen.video, screen_width, screen_height, chosen.fps, video_unit(chosen));
        if (!problem.empty()) {
            return fail(chosen.video, problem);
        }
        if (add_video_picture_at(chosen, 0) != 0) {
            return 1;
        }
    }
    return mix_frame(chosen, 0);
}

// Byte `position - 1` was carried out from the rules `before`: its sound starts with frame
// `position`.
int record_command(const replay_options& chosen, const sound_reading& before, int64_t position)
{
    start_cues(cues_of_command(before, read_sound_reading()));
    if (chosen.video != nullptr) {
        show_progress(position, false);
        if (position % chosen.every == 0 && add_video_picture_at(chosen, position) != 0) {
            return 1;
        }
    }
    return mix_frame(chosen, position);
}

int finish_video(const replay_options& chosen, int64_t position)
{
    if (position % chosen.every != 0 && add_video_picture_at(chosen, position) != 0) {
        return 1;
    }
    while (video.frames < pictures_for_sound(video, chosen.fps, video_unit(chosen))) {
        if (add_video_picture_again(chosen) != 0) {
            return 1;
        }
    }
    show_progress(position, true);
    end_progress();
    const std::string problem = close_video_file(&video);
    return problem.empty() ? 0 : fail(chosen.video, problem);
}

// The last effect's tail, then the files in place.
int finish_recording(const replay_options& chosen, int64_t position)
{
    if (hand_on_sound(chosen, sound_samples_left()) != 0) {
        return 1;
    }
    if (chosen.video != nullptr && finish_video(chosen, position) != 0) {
        return 1;
    }
    if (chosen.wav != nullptr) {
        const std::string problem = close_wav_file(&wav);
        if (!problem.empty()) {
            return fail(chosen.wav, problem);
        }
    }
    return 0;
}

// After a failure: an older WAV or video stays as it was.
void abandon_recording()
{
    end_progress();
    abandon_wav_file(&wav);
    abandon_video_file(&video);
}

// ---------------------------------------------------------------- the replay

void print_pieces_header()
{
    std::puts("byte\tblock\trows\tscore\tlines\tcombo\tback_to_back\tused\tfewest");
}

// For -pieces: what each lock cost in commands.
solve::lock_cost_watch lock_costs;

// A block locked when the byte at `index` was carried out; `letter` is the block's.
int note_lock(const replay_options& chosen, int64_t index, int32_t letter, const solve::lock_cost& cost)
{
    if (chosen.pieces) {
        std::printf("%lld\t%c\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", static_cast<long long>(index), static_cast<char>(letter),
                    lines_cleared, score, lines_cleared_total, combo, back_to_back, cost.used, cost.fewest);
    }
    if (chosen.gif == nullptr) {
        return 0;
    }
    show_progress(index + 1, false);
    if (++locks_since_frame < chosen.every) {
        return 0;
    }
    locks_since_frame = 0;
    return add_gif_frame_at(chosen, index + 1);
}

// A log longer than the move log can be is no game's: refused, however it is read.
int refuse_longer_than_a_move_log(const replay_options& chosen)
{
    std::fprintf(stderr, "morvat-replay: \"%s\" is longer than a move log can be (%d bytes)\n", chosen.input,
                 move_log_limit);
    return 1;
}

// ---------------------------------------------------------------- the log the replay records

// The recorded log is not kept: without -o nothing needs its characters, and -o streams them to
// its file (a temporary beside OUT until the end) as they come, so that memory stays the same
// however long FILE is. With -png or -gif the log is kept whole and written at the end as
// before, so that the program holds one temporary at a time.
move_log_stream recorded_log;
bool streaming = false; // -o is being written as the replay goes

bool keeps_recorded_log(const replay_options& chosen)
{
    return chosen.output != nullptr && (chosen.png != nullptr || chosen.gif != nullptr);
}

void start_recorded_log(const replay_options& chosen)
{
    streaming = chosen.output != nullptr && !keeps_recorded_log(chosen);
    if (streaming) {
        open_move_log_stream(&recorded_log, chosen.output); // a failure is said at the end
    }
}

// After a chunk of FILE: what it recorded goes out, and the rules forget it.
void keep_up_with_recorded_log(const replay_options& chosen)
{
    if (keeps_recorded_log(chosen)) {
        return;
    }
    if (streaming && recorded_log.result.created != 0) {
        drain_move_log_stream(&recorded_log);
    }
    forget_move_log();
}

// Carries out `count` bytes of a chunk that starts at *position.
int carry_out_chunk(const replay_options& chosen, const unsigned char* chunk, size_t count, int64_t* position)
{
    if (!chosen.pieces && chosen.gif == nullptr && !recording(chosen) && !checked.puzzle) {
        carry_out_replayed_bytes(chunk, count); // nothing to note at a lock or hear: back to back
        *position += static_cast<int64_t>(count);
        return 0;
    }
    solve::lock_cost cost;
    for (size_t i = 0; i < count; i++) {
        const int32_t locks_before = blocks_locked;
        const int32_t letter = main_block.id;
        const sound_reading before = recording(chosen) ? read_sound_reading() : sound_reading{};
        if (chosen.pieces) {
            lock_costs.before_byte();
        }
        if (checked.puzzle && !result_takes_byte(chunk[i], *position)) {
            return 0; // FILE is decided
        }
        const int32_t count_before = move_count;
        carry_out_replayed_byte(chunk[i]);
        if (checked.puzzle) {
            result_after_byte(*position, count_before);
        }
        *position += 1;
        if (chosen.pieces) {
            lock_costs.after_byte(chunk[i], &cost);
        }
        if (blocks_locked != locks_before && note_lock(chosen, *position - 1, letter, cost) != 0) {
            return 1;
        }
        if (recording(chosen) && record_command(chosen, before, *position) != 0) {
            return 1;
        }
    }
    return 0;
}

// Carries out the file's bytes, all of them or the first `limit`; *position counts them.
int replay_file_contents(const replay_options& chosen, FILE* file, long long limit, int64_t* position)
{
    static unsigned char chunk[1 << 20];
    size_t got = 0;
    while (*position < limit && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (*position + static_cast<int64_t>(got) > move_log_limit && limit > move_log_limit) {
            return refuse_longer_than_a_move_log(chosen); // endless input (/dev/zero) ends here
        }
        const size_t count = static_cast<size_t>(std::min<long long>(static_cast<long long>(got), limit - *position));
        if (carry_out_chunk(chosen, chunk, count, position) != 0) {
            return 1;
        }
        if (checked.puzzle && result_is_decided()) {
            return 0; // FILE is decided: the rest of it is no part of the result
        }
        keep_up_with_recorded_log(chosen);
    }
    if (std::ferror(file)) {
        std::fprintf(stderr, "morvat-replay: cannot read \"%s\": %s\n", chosen.input, std::strerror(errno));
        return 1;
    }
    return 0;
}

// -at beyond the end of the file is a usage error.
int refuse_stop_beyond(const replay_options& chosen, long long length)
{
    const std::string problem = "-at " + std::to_string(chosen.stop_at) + " is beyond the end of \"" + chosen.input +
                                "\", which has " + std::to_string(length) + " bytes";
    return replay_usage_error(problem.c_str());
}

FILE* open_log(const replay_options& chosen, int* status)
{
    FILE* file = std::fopen(chosen.input, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "morvat-replay: cannot open \"%s\": %s\n", chosen.input, std::strerror(errno));
        *status = 1;
        return nullptr;
    }
    // A regular file's length is known at once: a wrong -at, or a file no move log can be, is
    // refused before any output.
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
        progress.total = chosen.stop_given ? chosen.stop_at : static_cast<long long>(info.st_size);
        if (chosen.stop_given && chosen.stop_at > info.st_size) {
            std::fclose(file);
            *status = refuse_stop_beyond(chosen, info.st_size);
            return nullptr;
        }
        if (!chosen.stop_given && info.st_size > move_log_limit) {
            std::fclose(file);
            *status = refuse_longer_than_a_move_log(chosen);
            return nullptr;
        }
    }
    return file;
}

// The log the replay recorded, whole or not at all. One that lost commands (the move log was
// full, or memory ran out) would not replay the game: it is not written.
int write_log(const char* path)
{
    if (move_log_incomplete()) {
        abandon_move_log_stream(&recorded_log);
        std::fprintf(stderr,
                     "morvat-replay: \"%s\" not written: the move log lost commands (see above), so it would "
                     "not replay this game\n",
                     path);
        return 1;
    }
    move_log_file_result result;
    if (streaming) {
        finish_move_log_stream(&recorded_log);
        result = recorded_log.result;
    } else {
        result = write_move_log_file(path);
    }
    if (result.error != 0) {
        std::fprintf(stderr, "morvat-replay: cannot %s \"%s\": %s\n", result.created ? "write" : "create", path,
                     result.reason.c_str());
        return 1;
    }
    return 0;
}

char letter_of_block(const block& b)
{
    return b.id == 0 ? '-' : static_cast<char>(b.id);
}

void print_state()
{
    std::printf("score %d\nlines %d\ncombo %d\nback_to_back %d\nmove_count %d\nthis %c\nhold %c\n", score,
                lines_cleared_total, combo, back_to_back, move_count, letter_of_block(main_block),
                hold_used ? letter_of_block(hold_block) : '-');
    std::fputs(solve::picture_of_playfield().c_str(), stdout); // the rows that build's targets read
}

// The report goes to stdout; one that cannot be written (a full disk) is an error.
int finish_report()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "morvat-replay: cannot write the report to stdout: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

// The verdict on stdout: 0 solved, 4 not.
int report_result(int64_t position)
{
    std::string line = checked.refusal;
    if (line.empty() && position < static_cast<int64_t>(checked.puzzle->start.size())) {
        line = "Not solved: the log ends inside the puzzle's start.";
    } else if (line.empty() && checked.watch.verdict().outcome == solve::puzzle_outcome::playing) {
        const solve::puzzle_verdict& so_far = checked.watch.verdict();
        line = "Not solved: the log ends before the goal, " + solve::par_counts_text(so_far.blocks, so_far.commands) +
               " after the start.";
    } else if (line.empty()) {
        line = checked.watch.verdict().line;
    }
    std::printf("%s\n", line.c_str());
    const int status = finish_report();
    if (status != 0) {
        return status;
    }
    const bool solved = checked.refusal.empty() && checked.watch.verdict().outcome == solve::puzzle_outcome::solved;
    return solved ? 0 : result_not_solved_status;
}

// Replays the log with the pictures asked for; the end position goes to *position.
int replay(const replay_options& chosen, FILE* file, int64_t* position)
{
    int status = chosen.gif != nullptr ? start_gif(chosen) : 0;
    if (status == 0 && recording(chosen)) {
        status = start_recording(chosen);
    }
    if (status == 0) {
        const long long limit = chosen.stop_given ? chosen.stop_at : INT64_MAX;
        status = replay_file_contents(chosen, file, limit, position);
    }
    if (status == 0 && chosen.stop_given && *position < chosen.stop_at) {
        status = refuse_stop_beyond(chosen, *position); // a pipe or device ended early
    }
    if (chosen.gif != nullptr) {
        if (status == 0) {
            status = finish_gif(chosen, *position);
        }
        end_progress();
        abandon_gif_animation(&animation); // after a failure: an older GIF stays as it was
    }
    if (recording(chosen)) {
        if (status == 0) {
            status = finish_recording(chosen, *position);
        }
        abandon_recording();
    }
    if (status == 0 && chosen.png != nullptr) {
        status = write_png_at(chosen, *position);
    }
    return status;
}

} // namespace

int check_replay_command_line(int argc, char** argv)
{
    replay_options chosen;
    if (const int status = read_replay_options(argc, argv, &chosen)) {
        return status;
    }
    return refuse_output_that_is_the_input(chosen);
}

int replay_main(int argc, char** argv)
{
    replay_options chosen;
    if (const int status = read_replay_options(argc, argv, &chosen)) {
        return status;
    }
    if (const int status = refuse_output_that_is_the_input(chosen)) {
        return status;
    }
    remove_temporary_on_fatal_signals();
    rules_messages = 0;
    rules_output = stderr;
    drawing_output = stderr;
    if (chosen.puzzle != nullptr) {
        if (const int status = read_result_puzzle(chosen)) {
            return status;
        }
    }
    int status = 0;
    FILE* file = open_log(chosen, &status);
    if (file == nullptr) {
        return status;
    }
    const bool pictures = chosen.png != nullptr || chosen.gif != nullptr || chosen.video != nullptr;
    if (pictures && set_up_pictures(argv[0]) != 0) {
        std::fclose(file);
        return 1;
    }
    spawn_block();
    if (checked.puzzle && checked.puzzle->start.empty()) {
        checked.watch.begin(*checked.puzzle); // the puzzle begins with the game
    }
    if (chosen.pieces) {
        print_pieces_header();
        lock_costs.start();
    }
    int64_t position = 0;
    start_recorded_log(chosen);
    status = replay(chosen, file, &position);
    std::fclose(file);
    if (pictures) {
        finish_position_pictures();
        close_offscreen_screen();
    }
    if (status != 0) {
        abandon_move_log_stream(&recorded_log); // an older OUT stays as it was
        return status;
    }
    if (chosen.output != nullptr && write_log(chosen.output) != 0) {
        return 1;
    }
    if (checked.puzzle) {
        return report_result(position);
    }
    if (!chosen.pieces) {
        print_state();
    }
    return finish_report();
}
