// The replay viewer (morvat-view) as the end-to-end tests see it: where its bar is, what its
// status line should say, and what the game's rules give for a position of a log, worked out
// here by replaying the bytes straight through the rules (morvat_core).
#pragma once

#include "font_reference.h"
#include "harness.h"
#include "playfield_view.h"

#include "game/game.h"
#include "input/input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

constexpr const char* kViewTitle = "Morvat Quob replay viewer";
// Until the first picture: reading and indexing the log, the window, the GL driver's start (a
// few seconds in the sanitizer build on a busy machine). Keys sent before it may be lost.
constexpr Ms kViewStartTimeout = 15s;

// The bar below the game's 1280 x 720 picture: text of scale 2 from x 8; the track (the
// clickable bar) on y 724 to 739 from x 8, 1264 pixels wide; the status line at y 744, the
// keys at y 764, the last message at y 784.
constexpr int kViewHeight = 804;
constexpr int kBarTextX = 8;
constexpr int kBarScale = 2;
constexpr int kTrackLeft = 8;
constexpr int kTrackWidth = 1264;
constexpr int kTrackMiddleY = 732;
constexpr int kStatusY = 744;
constexpr int kMessageY = 784;

// A log replayed straight through the rules: the playfield at each position asked for and
// where the locks are.
struct ReplayedLog {
    std::vector<std::int64_t> locks; // the position just after each lock
    std::string recorded;            // the move log the whole replay recorded
};

// Puts the rules at the start of a game with `option` ("", "-longboi" or "-tgirl").
inline void start_rules(const std::string& option)
{
    reset_game_state();
    rules_messages = 0;
    if (!option.empty())
        apply_block_option(option.c_str());
    spawn_block();
}

// The playfield the game draws for the rules as they are: the grid with the active block
// stamped into its free cells (a clash keeps the stack's colour and skips the rest of that
// matrix row, as the game's display grid does).
inline Board board_of_rules()
{
    std::int32_t shown[grid_width * grid_height];
    for (int i = 0; i < grid_width * grid_height; ++i)
        shown[i] = grid[i];
    for (int r = 0; r < max_block_width; ++r)
        for (int c = 0; c < max_block_width; ++c) {
            if (main_block.cells[r * max_block_width + c] == 0)
                continue;
            std::int32_t& cell = shown[main_block.x + c + (main_block.y + r) * grid_width];
            if (cell != 0)
                break;
            cell = main_block.color;
        }
    Board board;
    for (int y = 0; y < grid_height; ++y)
        for (int x = 0; x < grid_width; ++x)
            if (const std::int32_t v = shown[x + y * grid_width]; v != 0)
                board[{x, y}] = static_cast<Rgb>(v);
    return board;
}

inline Board board_at(const std::string& log, std::int64_t position, const std::string& option = "")
{
    start_rules(option);
    for (std::int64_t i = 0; i < position; ++i)
        carry_out_replayed_byte(static_cast<unsigned char>(log[i]));
    return board_of_rules();
}

inline ReplayedLog replay_log(const std::string& log, const std::string& option = "")
{
    start_rules(option);
    ReplayedLog replayed;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const std::int32_t before = blocks_locked;
        carry_out_replayed_byte(static_cast<unsigned char>(log[i]));
        if (blocks_locked != before)
            replayed.locks.push_back(static_cast<std::int64_t>(i) + 1);
    }
    replayed.recorded.assign(move_log, static_cast<std::size_t>(move_count));
    return replayed;
}

// The status line at `position`: the bytes, the block in play counted from 1, play or pause
// and the speed ("x1", "x16", "x1/4").
inline std::string status_line(const ReplayedLog& replayed, std::int64_t position, std::int64_t size,
                               bool playing = false, const std::string& speed = "x1")
{
    std::int64_t locks_before = 0;
    for (std::int64_t lock : replayed.locks)
        locks_before += lock <= position ? 1 : 0;
    return "byte " + std::to_string(position) + " of " + std::to_string(size) + "  piece " +
           std::to_string(locks_before + 1) + " of " + std::to_string(replayed.locks.size() + 1) + "  " +
           (playing ? "playing" : "paused") + "  speed " + speed;
}

// What each lock of `file` (in `dir`) cost, as morvat-replay -pieces prints it: the position just
// after the lock, to "used/fewest". The viewer's status line ends in "  lock used/fewest" for the
// last lock at or before its position.
inline std::map<std::int64_t, std::string> lock_costs_by_replay(const std::filesystem::path& dir,
                                                                const std::string& file, const std::string& option)
{
    std::vector<std::string> args = {"-pieces", file};
    if (!option.empty())
        args.insert(args.begin(), option);
    std::map<std::int64_t, std::string> costs;
    std::istringstream lines(run_tool(dir, MORVAT_REPLAY_BIN, args));
    std::string line;
    std::getline(lines, line); // the header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::int64_t byte = 0;
        std::string column, used, fewest;
        fields >> byte;
        for (int skipped = 0; skipped < 6; ++skipped)
            fields >> column; // block, rows, score, lines, combo, back_to_back
        fields >> used >> fewest;
        EXPECT_FALSE(fields.fail()) << "a line of -pieces: " << line;
        costs[byte + 1] = used + "/" + fewest;
    }
    return costs;
}

// The status line with the lock cost the viewer adds after the first lock.
inline std::string status_line_with_lock_cost(const std::string& status,
                                              const std::map<std::int64_t, std::string>& costs, std::int64_t position)
{
    const auto after = costs.upper_bound(position);
    return after == costs.begin() ? status : status + "  lock " + std::prev(after)->second;
}

inline const font_reference::font_image& game_font()
{
    static const font_reference::font_image font =
        font_reference::load_font_image(MORVAT_SOURCE_DIR "/font/FreeBASIC Font 8.bmp");
    return font;
}

// Text drawn white on black in the bar, every pixel of every character cell, and the cell
// after it blank (so "byte 12" does not pass for "byte 123").
inline ::testing::AssertionResult shows_bar_text(const Image& img, const std::string& text, int y)
{
    const auto pic = font_reference::picture(text + " ", kBarTextX, y, kBarScale, game_font());
    int x0, y0, x1, y1;
    pic.bounds(x0, y0, x1, y1);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            const Rgb want = pic.at(px, py) == 1 ? 0xFFFFFF : 0x000000;
            if (img.pixel(px, py) != want)
                return ::testing::AssertionFailure()
                       << "\"" << text << "\" at y " << y << ": pixel (" << px << "," << py << ") is "
                       << rgb_hex(img.pixel(px, py)) << ", expected " << rgb_hex(want);
        }
    return ::testing::AssertionSuccess();
}

// Waits until the viewer shows `board` in its playfield and `status` in its status line.
inline ::testing::AssertionResult wait_for_view(GameProcess& view, const Board& board, const std::string& status,
                                                Ms timeout = 3s)
{
    Image last;
    auto shows = [&](const Image& img) {
        return img.height == kViewHeight && board_on_screen(img) == board && shows_bar_text(img, status, kStatusY);
    };
    if (view.wait_until(shows, timeout, &last))
        return ::testing::AssertionSuccess();
    if (last.height != kViewHeight)
        return ::testing::AssertionFailure() << "the window is " << last.width << "x" << last.height;
    auto failure = ::testing::AssertionFailure();
    if (board_on_screen(last) != board)
        failure << "playfield shows:" << describe(board_on_screen(last)) << "; wanted:" << describe(board) << ". ";
    return failure << shows_bar_text(last, status, kStatusY).message();
}

// A -timing line: "frame F: seek A -> B in S us (CPU C us), frame work W us (CPU X us) of P us",
// printed for every frame that went to a position (a key, a click or a step of play).
struct SeekLine {
    std::int64_t frame, from, to;
    long long period_micros;
};

// The -timing lines in `output`, in order.
inline std::vector<SeekLine> seek_lines(const std::string& output)
{
    std::vector<SeekLine> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        long long frame = 0, from = 0, to = 0, period = 0;
        if (std::sscanf(
                line.c_str(),
                "frame %lld: seek %lld -> %lld in %*d us (CPU %*d us), frame work %*d us (CPU %*d us) of %lld us",
                &frame, &from, &to, &period) == 4)
            found.push_back({frame, from, to, period});
    }
    return found;
}

// A move log made by make_move_log with `args` (e.g. {"-seed", "3", "400"}).
inline std::string made_log(const std::vector<std::string>& args)
{
    TempDir dir("morvat-view-log");
    std::vector<std::string> all = args;
    all.push_back((dir.path() / "made.log").string());
    run_tool(dir.path(), MORVAT_MAKE_LOG_BIN, all);
    return dir.read("made.log").value_or("");
}

} // namespace e2e
