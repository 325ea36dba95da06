// The command line of the real game: what each option prints, the exit status, and how the
// game then runs (frame-rate values it refuses, the single-block modes).
#include "harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace {

constexpr Rgb kCyan = 0x00FFFF;
constexpr Rgb kMagenta = 0xFF00FF;

// A display name that no X server serves.
std::string display_nobody_serves() {
    for (int n = 400; n < 1000; ++n) {
        const std::string id = std::to_string(n);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + id) && !std::filesystem::exists("/tmp/.X" + id + "-lock"))
            return ":" + id;
    }
    throw std::runtime_error("every display from :400 to :999 seems to be in use");
}

// "-fps" ends the run before SDL starts. Each case runs the game with no X display at all:
// had it tried to start SDL it would say so and end with 255 instead of 1. The trailing
// "-fps" also shows the frame rate the options before it have left.
TEST(CommandLine, FpsOptionPrintsTheRateAndEndsWithStatusOneBeforeSdlStarts) {
    const std::string refused = "\" refused: it must be a whole number from 1 to 2147483647. fps stays ";
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    const Case cases[] = {
        {{"-fps"}, "argv[1]=-fps\nDefault fps is 60\n"},
        {{"-fps", "-tgirl", "-fps=5"}, "argv[1]=-fps\nDefault fps is 60\n"},  // the rest is not read
        {{"-fps=30", "-fps"}, "argv[1]=-fps=30\nChanging fps:\nfps is now set to 30\nargv[2]=-fps\nDefault fps is 30\n"},
        {{"-fps=abc", "-fps"}, "argv[1]=-fps=abc\nChanging fps:\nargv[2]=-fps\nDefault fps is 60\n"},
        {{"-fps=", "-fps"}, "argv[1]=-fps=\nChanging fps:\nfps is now set to 60\nargv[2]=-fps\nDefault fps is 60\n"},
        {{"-fps=30", "-fps=", "-fps"},
         "argv[1]=-fps=30\nChanging fps:\nfps is now set to 30\n"
         "argv[2]=-fps=\nChanging fps:\nfps is now set to 30\nargv[3]=-fps\nDefault fps is 30\n"},
        {{"-fps=12abc", "-fps"}, "argv[1]=-fps=12abc\nChanging fps:\nfps is now set to 12\nargv[2]=-fps\nDefault fps is 12\n"},
        {{"-fps=2147483647", "-fps"},
         "argv[1]=-fps=2147483647\nChanging fps:\nfps is now set to 2147483647\nargv[2]=-fps\nDefault fps is 2147483647\n"},
        {{"-fps=0", "-fps"}, "argv[1]=-fps=0\nChanging fps:\nfps value \"0" + refused + "60.\nargv[2]=-fps\nDefault fps is 60\n"},
        {{"-fps=-5", "-fps"}, "argv[1]=-fps=-5\nChanging fps:\nfps value \"-5" + refused + "60.\nargv[2]=-fps\nDefault fps is 60\n"},
        {{"-fps=99999999999", "-fps"},
         "argv[1]=-fps=99999999999\nChanging fps:\nfps value \"99999999999" + refused + "60.\nargv[2]=-fps\nDefault fps is 60\n"},
        {{"-fps=30", "-fps=0", "-fps"},
         "argv[1]=-fps=30\nChanging fps:\nfps is now set to 30\n"
         "argv[2]=-fps=0\nChanging fps:\nfps value \"0" + refused + "30.\nargv[3]=-fps\nDefault fps is 30\n"},
        // Unknown and differently written arguments are echoed and otherwise ignored.
        {{"-bogus", "hello world", "-FPS=5", "-TGIRL", "-fps5", "-fps"},
         "argv[1]=-bogus\nargv[2]=hello world\nargv[3]=-FPS=5\nargv[4]=-TGIRL\nargv[5]=-fps5\nargv[6]=-fps\n"
         "Default fps is 60\n"},
        {{"-tgirl", "-longboi", "-fullscreen", "-fps"},
         "argv[1]=-tgirl\nT Girl mode activated! Only the T blocks will spawn!\n"
         "argv[2]=-longboi\nLong Boi mode activated! Only the I blocks will spawn!\n"
         "argv[3]=-fullscreen\nargv[4]=-fps\nDefault fps is 60\n"},
    };
    const std::string display = display_nobody_serves();
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        TempDir dir = make_game_dir();
        std::vector<std::string> args{"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", MORVAT_GAME_BIN};
        args.insert(args.end(), c.args.begin(), c.args.end());
        GameProcess game(dir.path(), args, "/usr/bin/env");
        EXPECT_EQ(game.wait_for_exit(5s), 1);
        EXPECT_EQ(game.output(), c.output);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "omovelog.txt"));
    }
}

// Cell (x, y) of the 1280 x 720 playfield is filled with `rgb` all over.
bool cell_is(const Image& img, int x, int y, Rgb rgb) {
    return static_cast<bool>(all_pixels(img, 460 + 36 * x, 36 * y, 460 + 36 * x + 35, 36 * y + 35, rgb));
}

// Exactly the listed cells are coloured, every other playfield cell is black.
::testing::AssertionResult wait_for_cells(GameProcess& game, const std::map<std::pair<int, int>, Rgb>& lit) {
    auto matches = [&](const Image& img) {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 10; ++x) {
                auto it = lit.find({x, y});
                if (!cell_is(img, x, y, it == lit.end() ? 0x000000 : it->second)) return false;
            }
        return true;
    };
    if (game.wait_until(matches, 2s)) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the playfield never showed exactly the cells";
    for (const auto& [cell, rgb] : lit) failure << " (" << cell.first << "," << cell.second << ")=" << rgb_hex(rgb);
    return failure;
}

std::map<std::pair<int, int>, Rgb> i_lying(int x, int y) {
    return {{{x, y}, kCyan}, {{x + 1, y}, kCyan}, {{x + 2, y}, kCyan}, {{x + 3, y}, kCyan}};
}

std::map<std::pair<int, int>, Rgb> t_pointing_up(int x, int y) {  // (x, y) is the point
    return {{{x, y}, kMagenta}, {{x - 1, y + 1}, kMagenta}, {{x, y + 1}, kMagenta}, {{x + 1, y + 1}, kMagenta}};
}

// Starts the game with one argument, checks what it printed, moves the block once and ends
// with Esc: a game that opens, plays and writes its move log.
void play_one_move_with(const std::string& arg, const std::string& said) {
    SCOPED_TRACE(arg);
    TempDir dir = make_game_dir();
    GameProcess game(dir.path(), {arg});
    EXPECT_TRUE(game.wait_for_output(said, 2s));
    ASSERT_TRUE(game.enter_game());
    game.tap(XK_Left);
    EXPECT_TRUE(wait_for_cells(game, i_lying(2, 1)));
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(3s), 0);
    EXPECT_EQ(dir.read("omovelog.txt"), "A");
}

// Refused values leave the rate at 60 (no zero frame delay, no division by zero).
TEST(CommandLine, RefusedFrameRatesStillGiveAPlayableGame) {
    play_one_move_with("-fps=0", "fps value \"0\" refused");
    play_one_move_with("-fps=-5", "fps value \"-5\" refused");
    play_one_move_with("-fps=99999999999", "fps value \"99999999999\" refused");
}

// 2000 frames per second makes the frame delay 0 ms: the frames run back to back, and the
// game still plays.
TEST(CommandLine, TwoThousandFpsAndUnknownArgumentsStillGiveAPlayableGame) {
    play_one_move_with("-fps=2000", "fps is now set to 2000\n");
    play_one_move_with("--what", "argv[1]=--what\n");
}

// "-longboi" leaves the block type alone, so with "-tgirl" in either order only T blocks come.
TEST(CommandLine, TGirlWithOrWithoutLongBoiStartsWithAT) {
    const std::vector<std::string> orders[] = {{"-tgirl"}, {"-tgirl", "-longboi"}, {"-longboi", "-tgirl"}};
    for (const auto& args : orders) {
        SCOPED_TRACE(args.size() == 1 ? args[0] : args[0] + " " + args[1]);
        TempDir dir = make_game_dir();
        GameProcess game(dir.path(), args);
        EXPECT_TRUE(game.wait_for_output("T Girl mode activated! Only the T blocks will spawn!\n", 2s));
        ASSERT_TRUE(game.enter_game());
        EXPECT_TRUE(wait_for_cells(game, t_pointing_up(4, 0)));
        game.tap(XK_Escape);
        EXPECT_EQ(game.wait_for_exit(3s), 0);
    }
}

// In a single-type mode the block that comes after a lock has the same type again.
TEST(CommandLine, SingleTypeModesSpawnTheSameTypeAfterALock) {
    struct Case {
        std::string arg, said;
        std::map<std::pair<int, int>, Rgb> at_bottom, next;
    };
    const Case cases[] = {
        {"-longboi", "Long Boi mode activated! Only the I blocks will spawn!\n", i_lying(3, 19), i_lying(3, 1)},
        {"-tgirl", "T Girl mode activated! Only the T blocks will spawn!\n", t_pointing_up(4, 18), t_pointing_up(4, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        TempDir dir = make_game_dir();
        GameProcess game(dir.path(), {c.arg});
        EXPECT_TRUE(game.wait_for_output(c.said, 2s));
        ASSERT_TRUE(game.enter_game());
        for (int i = 0; i < 18; ++i) game.tap(XK_Down);
        ASSERT_TRUE(wait_for_cells(game, c.at_bottom));
        game.tap(XK_Down);  // blocked by the floor: locks
        auto both = c.at_bottom;
        both.insert(c.next.begin(), c.next.end());
        EXPECT_TRUE(wait_for_cells(game, both));
        game.tap(XK_Escape);
        EXPECT_EQ(game.wait_for_exit(3s), 0);
        EXPECT_EQ(dir.read("omovelog.txt"), std::string(19, 'S'));
    }
}

}  // namespace
}  // namespace e2e
