// morvat-replay, the headless replay checker, against the real game: for made-up games
// and for the recorded games in tests/data, the game's screen and its omovelog.txt must
// show what the checker reports. Also the checker's own errors.
#include "font_reference.h"
#include "harness.h"
#include "playfield_view.h"

#include "game/game.h"
#include "input/input.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

constexpr Rgb kBlack = 0x000000;

const std::map<char, Rgb> kLetterColours = {
    {'I', 0x00FFFF}, {'T', 0xFF00FF}, {'Z', 0xFF0000}, {'J', 0x0000FF},
    {'O', 0xFFFF00}, {'L', 0xFF7F00}, {'S', 0x00FF00}, {'.', kBlack},
};

// What morvat-replay prints: the counters, the two blocks and the 20 rows of the stack.
struct Report {
    std::map<std::string, std::string> values; // "score" -> "1200", "this" -> "T", ...
    std::vector<std::string> rows;
};

Report parse_report(const std::string& text)
{
    Report r;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t space = line.find(' ');
        if (space != std::string::npos)
            r.values[line.substr(0, space)] = line.substr(space + 1);
        else
            r.rows.push_back(line);
    }
    return r;
}

// Text drawn white on black: every pixel of every character cell must match the font. A
// trailing blank cell is part of `text`, so a longer number on the screen does not pass.
::testing::AssertionResult shows_text(const Image& img, const font_reference::font_image& font, const std::string& text,
                                      int x, int y)
{
    return picture_checks::shows_text(view_of(img), font, text, x, y, 3, picture_checks::outside_cells::black);
}

// The playfield as the game draws it from the checker's stack and the active block, which
// the checker does not print: its place is worked out here with the rules, from the same
// bytes. Where the block overlaps the stack the stack shows, and the rest of that matrix row
// may be left undrawn: such cells may show either.
struct ExpectedCell {
    Rgb colour;
    bool block_or_black = false;
};

std::array<ExpectedCell, 200> expected_playfield(const Report& report, const std::vector<std::string>& options,
                                                 const std::string& log)
{
    std::array<ExpectedCell, 200> cells{};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            cells[x + y * 10].colour = kLetterColours.at(report.rows.at(y).at(x));

    reset_game_state();
    rules_messages = 0;
    for (const std::string& o : options)
        apply_block_option(o.c_str());
    spawn_block();
    for (unsigned char byte : log)
        carry_out_replayed_byte(byte);
    EXPECT_EQ(std::string(1, static_cast<char>(main_block.id)), report.values.at("this"));

    for (int r = 0; r < 4; ++r) {
        bool overlapped = false;
        for (int c = 0; c < 4; ++c) {
            if (!main_block.cells[r * 4 + c])
                continue;
            ExpectedCell& cell = cells[(main_block.x + c) + (main_block.y + r) * 10];
            if (cell.colour != kBlack) {
                overlapped = true;
            } else if (overlapped) {
                cell = {static_cast<Rgb>(main_block.color), true};
            } else {
                cell.colour = static_cast<Rgb>(main_block.color);
            }
        }
    }
    return cells;
}

::testing::AssertionResult shows_playfield(const Image& img, const std::array<ExpectedCell, 200>& cells)
{
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) {
            const ExpectedCell& want = cells[x + y * 10];
            const Rgb got = cell_colour(img, x, y);
            if (got != want.colour && !(want.block_or_black && got == kBlack))
                return ::testing::AssertionFailure()
                       << "cell (" << x << "," << y << ") is " << rgb_hex(got) << ", expected " << rgb_hex(want.colour);
        }
    return ::testing::AssertionSuccess();
}

// Replays `log` in the game at a high frame rate and with the checker, and compares.
void expect_game_agrees_with_checker(const std::string& log, const std::vector<std::string>& options)
{
    static const font_reference::font_image font =
        font_reference::load_font_image(std::string(MORVAT_SOURCE_DIR) + "/font/FreeBASIC Font 8.bmp");

    TempDir dir = make_game_dir({{"imovelog.txt", log}});
    std::vector<std::string> checker_args = options;
    checker_args.insert(checker_args.end(), {"-o", "checker_log.txt", "imovelog.txt"});
    const Report report = parse_report(run_tool(dir.path(), MORVAT_REPLAY_BIN, checker_args));
    ASSERT_EQ(report.rows.size(), 20u);
    const auto playfield = expected_playfield(report, options, log);

    std::vector<std::string> game_args = options;
    game_args.push_back("-fps=2000");
    GameProcess game(dir.path(), game_args);
    ASSERT_TRUE(game.enter_game());
    ASSERT_TRUE(game.wait_for_output("End of file reached.\nNow use keyboard input.\n", 60s));
    Image last;
    const bool agrees = game.wait_until(
        [&](const Image& img) {
            return shows_text(img, font, "Score " + report.values.at("score") + " ", 4, 192) &&
                   shows_text(img, font, "Lines " + report.values.at("lines") + " ", 4, 216) &&
                   shows_text(img, font, "Move " + report.values.at("move_count") + " ", 4, 288) &&
                   shows_playfield(img, playfield);
        },
        3s, &last);
    EXPECT_TRUE(agrees);
    if (!agrees) {
        EXPECT_TRUE(shows_text(last, font, "Score " + report.values.at("score") + " ", 4, 192));
        EXPECT_TRUE(shows_text(last, font, "Lines " + report.values.at("lines") + " ", 4, 216));
        EXPECT_TRUE(shows_text(last, font, "Move " + report.values.at("move_count") + " ", 4, 288));
        EXPECT_TRUE(shows_playfield(last, playfield));
    }
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(5s), 0);
    const auto game_log = dir.read("omovelog.txt");
    ASSERT_TRUE(game_log.has_value());
    EXPECT_EQ(*game_log, dir.read("checker_log.txt").value_or("<no checker_log.txt>"));
    EXPECT_EQ(std::to_string(game_log->size()), report.values.at("move_count"));
}

// Made-up games from the seeded generator, with and without bytes that do nothing.
TEST(ReplayChecker, AgreesWithTheGameOnMadeUpGames)
{
    struct Case {
        std::vector<std::string> options;
        int seed;
        bool noise;
        int bytes;
    };
    const Case cases[] = {
        {{}, 11, true, 500},          {{}, 12, false, 400},          {{"-tgirl"}, 13, true, 400},
        {{"-tgirl"}, 14, false, 300}, {{"-longboi"}, 15, true, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        TempDir gen_dir;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-seed", std::to_string(c.seed)});
        if (c.noise)
            args.push_back("-noise");
        args.insert(args.end(), {std::to_string(c.bytes), "log.txt"});
        run_tool(gen_dir.path(), MORVAT_MAKE_LOG_BIN, args);
        const auto log = gen_dir.read("log.txt");
        ASSERT_TRUE(log.has_value());
        ASSERT_EQ(log->size(), static_cast<std::size_t>(c.bytes));
        expect_game_agrees_with_checker(*log, c.options);
    }
}

// The recorded games whose checker reports ctest compares (tests/data) show the same in the game.
TEST(ReplayChecker, AgreesWithTheGameOnTheRecordedGames)
{
    const std::filesystem::path data = std::filesystem::path(MORVAT_SOURCE_DIR) / "tests" / "data";
    int games = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        if (entry.path().extension() != ".log")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::filesystem::path options_file = entry.path();
        options_file.replace_extension(".options");
        std::vector<std::string> options;
        std::istringstream words(read_file(options_file));
        for (std::string w; words >> w;)
            options.push_back(w);
        expect_game_agrees_with_checker(read_file(entry.path()), options);
        ++games;
    }
    EXPECT_GE(games, 4);
}

// Usage and file errors: a message on stderr and a non-zero status.
TEST(ReplayChecker, ReportsBadArgumentsAndFilesOnStderrWithAFailureStatus)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"-fast", "log.txt"}, "unknown option \"-fast\""},
        {{}, "no FILE given"},
        {{"-tgirl"}, "no FILE given"},
        {{"log.txt", "-o"}, "-o needs a file name"},
        {{"log.txt", "other.txt"}, "one FILE only, not also \"other.txt\""},
        {{"missing.txt"}, "cannot open \"missing.txt\""},
        {{"a_directory"}, "cannot read \"a_directory\""},
        {{"-o", "no/such/dir/out.txt", "log.txt"}, "cannot create \"no/such/dir/out.txt\""},
        {{"-o", "a_directory", "log.txt"}, "cannot create \"a_directory\""},
        {{"-o", "/dev/full", "log.txt"}, "cannot write \"/dev/full\""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += " " + a;
        SCOPED_TRACE("morvat-replay" + shown);
        TempDir dir;
        dir.write("log.txt", "SSSCX");
        std::filesystem::create_directory(dir.path() / "a_directory");
        std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" >stdout.txt 2>stderr.txt", MORVAT_REPLAY_BIN};
        args.insert(args.end(), c.args.begin(), c.args.end());
        GameProcess checker(dir.path(), args, "/bin/sh");
        const auto status = checker.wait_for_exit(10s);
        ASSERT_TRUE(status.has_value());
        EXPECT_NE(*status, 0);
        const std::string err = dir.read("stderr.txt").value_or("");
        EXPECT_NE(err.find(c.message), std::string::npos) << "stderr: " << err;
    }
}

} // namespace
} // namespace e2e
