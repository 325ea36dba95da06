// The command line of the real game: what each option prints, the exit status, and how the
// game then runs (frame-rate values it refuses, the single-block modes).
#include "harness.h"
#include "playfield_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {
namespace {

// "-fps" ends the run before SDL starts. Each case runs the game with no X display at all:
// had it tried to start SDL it would say so and end with 255 instead of 1. The trailing
// "-fps" also shows the frame rate the options before it have left.
TEST(CommandLine, FpsOptionPrintsTheRateAndEndsWithStatusOneBeforeSdlStarts)
{
    const std::string refused = "\" refused: it must be a whole number from 1 to 2147483647. fps stays ";
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    const Case cases[] = {
        {{"-fps"}, "argv[1]=-fps\nDefault fps is 60\n"},
        {{"-fps", "-tgirl", "-fps=5"}, "argv[1]=-fps\nDefault fps is 60\n"}, // the rest is not read
        {{"-fps=30", "-fps"},
         "argv[1]=-fps=30\nChanging fps:\nfps is now set to 30\nargv[2]=-fps\nDefault fps is 30\n"},
        {{"-fps=abc", "-fps"}, "argv[1]=-fps=abc\nChanging fps:\nargv[2]=-fps\nDefault fps is 60\n"},
        {{"-fps=", "-fps"}, "argv[1]=-fps=\nChanging fps:\nfps is now set to 60\nargv[2]=-fps\nDefault fps is 60\n"},
        {{"-fps=30", "-fps=", "-fps"},
         "argv[1]=-fps=30\nChanging fps:\nfps is now set to 30\n"
         "argv[2]=-fps=\nChanging fps:\nfps is now set to 30\nargv[3]=-fps\nDefault fps is 30\n"},
        {{"-fps=12abc", "-fps"},
         "argv[1]=-fps=12abc\nChanging fps:\nfps is now set to 12\nargv[2]=-fps\nDefault fps is 12\n"},
        {{"-fps=2147483647", "-fps"},
         "argv[1]=-fps=2147483647\nChanging fps:\nfps is now set to 2147483647\nargv[2]=-fps\nDefault fps is "
         "2147483647\n"},
        {{"-fps=0", "-fps"},
         "argv[1]=-fps=0\nChanging fps:\nfps value \"0" + refused + "60.\nargv[2]=-fps\nDefault fps is 60\n"},
        {{"-fps=-5", "-fps"},
         "argv[1]=-fps=-5\nChanging fps:\nfps value \"-5" + refused + "60.\nargv[2]=-fps\nDefault fps is 60\n"},
        {{"-fps=99999999999", "-fps"},
         "argv[1]=-fps=99999999999\nChanging fps:\nfps value \"99999999999" + refused +
             "60.\nargv[2]=-fps\nDefault fps is 60\n"},
        {{"-fps=30", "-fps=0", "-fps"},
         "argv[1]=-fps=30\nChanging fps:\nfps is now set to 30\n"
         "argv[2]=-fps=0\nChanging fps:\nfps value \"0" +
             refused + "30.\nargv[3]=-fps\nDefault fps is 30\n"},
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
        for (const std::string& a : c.args)
            joined += a + " ";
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

// Starts the game with one argument, checks what it printed, moves the block once and ends
// with Esc: a game that opens, plays and writes its move log.
void play_one_move_with(const std::string& arg, const std::string& said)
{
    SCOPED_TRACE(arg);
    TempDir dir = make_game_dir();
    GameProcess game(dir.path(), {arg});
    EXPECT_TRUE(game.wait_for_output(said, 2s));
    ASSERT_TRUE(game.enter_game());
    game.tap(XK_Left);
    EXPECT_TRUE(wait_for_board(game, i_lying(2, 1)));
    EXPECT_EQ(escape_and_read_log(game, dir), "A");
}

// Refused values leave the rate at 60 (no zero frame delay, no division by zero).
TEST(CommandLine, RefusedFrameRatesStillGiveAPlayableGame)
{
    play_one_move_with("-fps=0", "fps value \"0\" refused");
    play_one_move_with("-fps=-5", "fps value \"-5\" refused");
    play_one_move_with("-fps=99999999999", "fps value \"99999999999\" refused");
}

// 2000 frames per second makes the frame delay 0 ms: the frames run back to back, and the
// game still plays.
TEST(CommandLine, TwoThousandFpsAndUnknownArgumentsStillGiveAPlayableGame)
{
    play_one_move_with("-fps=2000", "fps is now set to 2000\n");
    play_one_move_with("--what", "argv[1]=--what\n");
}

// "-longboi" leaves the block type alone, so with "-tgirl" in either order only T blocks come.
TEST(CommandLine, TGirlWithOrWithoutLongBoiStartsWithAT)
{
    const std::vector<std::string> orders[] = {{"-tgirl"}, {"-tgirl", "-longboi"}, {"-longboi", "-tgirl"}};
    for (const auto& args : orders) {
        SCOPED_TRACE(args.size() == 1 ? args[0] : args[0] + " " + args[1]);
        TempDir dir = make_game_dir();
        GameProcess game(dir.path(), args);
        EXPECT_TRUE(game.wait_for_output("T Girl mode activated! Only the T blocks will spawn!\n", 2s));
        ASSERT_TRUE(game.enter_game());
        EXPECT_TRUE(wait_for_board(game, t_pointing_up(4, 0)));
        game.tap(XK_Escape);
        EXPECT_EQ(game.wait_for_exit(3s), 0);
    }
}

// In a single-type mode the block that comes after a lock has the same type again.
TEST(CommandLine, SingleTypeModesSpawnTheSameTypeAfterALock)
{
    struct Case {
        std::string arg, said;
        Board at_bottom, next;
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
        for (int i = 0; i < 18; ++i)
            game.tap(XK_Down);
        ASSERT_TRUE(wait_for_board(game, c.at_bottom));
        game.tap(XK_Down); // blocked by the floor: locks
        EXPECT_TRUE(wait_for_board(game, c.at_bottom + c.next));
        EXPECT_EQ(escape_and_read_log(game, dir), std::string(19, 'S'));
    }
}

} // namespace
} // namespace e2e
