// SIGINT and SIGTERM end the game the way the close button does: the frame finishes, the
// move log is written and the status is 0. On the title screen they end the program too
// (the close button there starts the game instead), and leave the last game's log as it was.
#include "harness.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

namespace e2e {
namespace {

constexpr Rgb kMagenta = 0xFF00FF;

struct SignalCase {
    const char* name;
    int signal;
    bool in_game; // else on the title screen
};

TEST(Signals, EndTheProgramCleanlyAndKeepTheMoveLog)
{
    const SignalCase cases[] = {
        {"SIGTERM in the game", SIGTERM, true},
        {"SIGINT in the game", SIGINT, true},
        {"SIGTERM on the title screen", SIGTERM, false},
        {"SIGINT on the title screen", SIGINT, false},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir = make_game_dir({{"omovelog.txt", "an older log"}});
        GameProcess game(dir.path());
        const std::string message =
            std::string(c.signal == SIGINT ? "SIGINT" : "SIGTERM") + " received! This program will close!\n";
        if (c.in_game) {
            ASSERT_TRUE(game.enter_game());
            game.tap(XK_Left);
            game.tap(XK_Right);
            game.tap(XK_c); // holds the I: the T comes in at the top, cell (4, 0)
            ASSERT_TRUE(game.wait_for_pixel(460 + 4 * 36 + 18, 18, kMagenta, 3s));
        } else {
            game.window();
            ASSERT_TRUE(
                game.wait_until([](const Image& img) { return picture_checks::lit_pixels(view_of(img)) > 0; }, 5s));
        }
        ASSERT_EQ(::kill(game.pid(), c.signal), 0);
        EXPECT_EQ(game.wait_for_exit(5s), 0);
        const std::string out = game.output();
        EXPECT_NE(out.find(message), std::string::npos) << out;
        EXPECT_EQ(out.find("X clicked!"), std::string::npos) << out;
        // The game loop starts with this line: a signal on the title screen skips it.
        EXPECT_EQ(out.find("block_size==") != std::string::npos, c.in_game) << out;
        // A run that recorded nothing leaves the older log as it was.
        EXPECT_EQ(dir.read("omovelog.txt"), c.in_game ? "ADC" : "an older log");
    }
}

} // namespace
} // namespace e2e
