// Checks that the harness itself works: against the real game, and for the parts that do
// not need the game (process plumbing, pixel comparison), against small stand-ins.
#include "harness.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

TEST(HarnessPixels, AllPixelsNamesFirstMismatchAndRejectsRectanglesOutsideTheImage)
{
    Image img;
    img.width = 3;
    img.height = 2;
    img.pixels = {1, 1, 1, 1, 7, 9};
    EXPECT_TRUE(all_pixels(img, 0, 0, 2, 0, 1));
    EXPECT_TRUE(all_pixels(img, 1, 1, 1, 1, 7));
    auto bad = all_pixels(img, 0, 0, 2, 1, 1);
    ASSERT_FALSE(bad);
    EXPECT_STREQ(bad.message(), "pixel (1,1) is #000007, expected #000001 (2 of 6 pixels in x 0..2, y 0..1 differ)");
    EXPECT_FALSE(all_pixels(img, 0, 0, 3, 1, 1));  // x1 past the right edge
    EXPECT_FALSE(all_pixels(img, -1, 0, 0, 0, 1)); // negative x0
    EXPECT_FALSE(all_pixels(img, 2, 0, 1, 0, 1));  // empty rectangle
}

// Exit statuses, output collection and the working directory, with /bin/sh standing in.
TEST(HarnessProcess, ReportsExitStatusOutputAndWorkingDirectory)
{
    struct Case {
        const char* script;
        int status;
    };
    const Case cases[] = {
        {"pwd; printf 'a\\nb\\n'; exit 0", 0},
        {"pwd; printf 'a\\nb\\n'; exit 255", 255}, // what exit(-1) looks like
        {"pwd; printf 'a\\nb\\n'; kill -9 $$", 128 + 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TempDir dir;
        GameProcess p(dir.path(), {"-c", c.script}, "/bin/sh");
        EXPECT_EQ(p.wait_for_exit(3s), c.status);
        std::string cwd = std::filesystem::canonical(dir.path()).string();
        EXPECT_EQ(p.output(), cwd + "\na\nb\n");
    }
}

TEST(HarnessProcess, WaitForOutputSeesLateLinesAndHonoursTheMark)
{
    TempDir dir;
    GameProcess p(dir.path(), {"-c", "echo one; sleep 0.3; echo two; sleep 0.3; echo one; exec sleep 5"}, "/bin/sh");
    ASSERT_TRUE(p.wait_for_output("one\n", 2s));
    std::size_t m = p.mark();
    EXPECT_TRUE(p.wait_for_output("two", 2s, m));
    EXPECT_TRUE(p.wait_for_output("one", 2s, p.mark())); // the second "one" only
    EXPECT_FALSE(p.wait_for_output("three", 100ms));
    EXPECT_EQ(p.output(), "one\ntwo\none\n");
    EXPECT_FALSE(p.wait_for_exit(10ms).has_value()); // still sleeping; killed at the end
}

TEST(HarnessGame, FindsWindowAndScreenshotShowsTheLeftWall)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    Rect r = game.window_rect();
    EXPECT_EQ(r.width, 1280);
    EXPECT_EQ(r.height, 720);
    Image img = game.screenshot();
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    EXPECT_TRUE(all_pixels(img, 424, 0, 459, 719, kWallGrey));
    // The edges pin the window's origin: a shifted grab would move them.
    EXPECT_NE(img.pixel(423, 300), kWallGrey);
    EXPECT_NE(img.pixel(460, 300), kWallGrey);
    // The whole-screen grab agrees at the window's offset.
    Image root = game.server().screenshot();
    EXPECT_EQ(root.width, 1920);
    EXPECT_EQ(root.pixel(r.x + 430, r.y + 300), kWallGrey);
    EXPECT_NE(root.pixel(r.x + 423, r.y + 300), kWallGrey);
}

TEST(HarnessGame, FullscreenArgumentReachesTheGame)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path(), {"-fullscreen"});
    ASSERT_TRUE(game.enter_game());
    Rect r = game.window_rect();
    EXPECT_EQ(r.width, 1920);
    EXPECT_EQ(r.height, 1080);
}

TEST(HarnessGame, EscapeEndsTheGameWithStatusZero)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    Window w = game.window();
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(3s), 0);
    // It ran in the directory given: the move log is written there.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "omovelog.txt"));
    // Its window goes away; asking about it again records an X error instead of aborting.
    std::size_t errors = game.server().x_errors().size();
    auto gone = [&] { return !game.server().window_rect(w).has_value(); };
    EXPECT_TRUE(wait_for_state(gone, 1s));
    EXPECT_GT(game.server().x_errors().size(), errors);
}

TEST(HarnessGame, CloseRequestPrintsMessageAndEndsWithStatusZero)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    game.request_close();
    EXPECT_TRUE(game.wait_for_output("X clicked! This program will close!\n", 3s));
    EXPECT_EQ(game.wait_for_exit(3s), 0);
    EXPECT_EQ(game.output().find('\r'), std::string::npos);
}

} // namespace
} // namespace e2e
