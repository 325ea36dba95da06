// The game's window as a player sees it: its size and place, the walls and the playfield
// at both screen sizes, the close button, and what happens when there is no display at all.
#include "harness.h"
#include "playfield_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace e2e {
namespace {

// Grey walls over the full height, the first I block lying in cells (3..6, 1), and the other
// 196 cells black: every pixel of the walls and of the playfield is checked.
::testing::AssertionResult shows_start_of_game(const Image& img, const Layout& l)
{
    const int field_end = l.field_x + 10 * l.block; // first pixel right of the playfield
    if (auto r = all_pixels(img, l.field_x - l.block, 0, l.field_x - 1, l.height - 1, kWallGrey); !r)
        return ::testing::AssertionFailure() << "left wall: " << r.message();
    if (auto r = all_pixels(img, field_end, 0, field_end + l.block - 1, l.height - 1, kWallGrey); !r)
        return ::testing::AssertionFailure() << "right wall: " << r.message();
    return filled(img, i_lying(3, 1), l);
}

::testing::AssertionResult wait_for_start_of_game(GameProcess& game, const Layout& l)
{
    Image last;
    if (game.wait_until([&](const Image& img) { return static_cast<bool>(shows_start_of_game(img, l)); }, 3s, &last))
        return ::testing::AssertionSuccess();
    return shows_start_of_game(last, l);
}

TEST(Window, OpensCentredAt1280x720WithWallsAndTheFirstIBlock)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    // The screen is 1920 x 1080, so a centred 1280 x 720 window starts at (320, 180).
    const Rect r = game.window_rect();
    EXPECT_EQ(r.x, 320);
    EXPECT_EQ(r.y, 180);
    EXPECT_EQ(r.width, 1280);
    EXPECT_EQ(r.height, 720);
    EXPECT_TRUE(wait_for_start_of_game(game, kWindowed));
    // The right wall ends where it should.
    EXPECT_NE(game.screenshot().pixel(856, 360), kWallGrey);
    EXPECT_TRUE(game.wait_for_output("block_size==36\n", 1s));
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(3s), 0);
}

TEST(Window, FullscreenDrawsTheSameAtThe1920x1080Positions)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path(), {"-fullscreen"});
    ASSERT_TRUE(game.enter_game());
    const Rect r = game.window_rect();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 1920);
    EXPECT_EQ(r.height, 1080);
    EXPECT_TRUE(wait_for_start_of_game(game, kFullscreen));
    Image img = game.screenshot();
    EXPECT_NE(img.pixel(635, 540), kWallGrey);
    EXPECT_NE(img.pixel(1284, 540), kWallGrey);
    EXPECT_TRUE(game.wait_for_output("block_size==54\n", 1s));
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(3s), 0);
}

TEST(Window, CloseButtonAfterPlayingWritesTheCommandsGiven)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    for (KeySym k : {XK_Left, XK_s, XK_x, XK_c})
        game.tap(k);
    const std::size_t m = game.mark();
    game.tap(XK_bracketright);
    // The marker's message shows every key before it has been handled.
    ASSERT_TRUE(game.wait_for_output("End of Loop. Reset to beginning.\n", 2s, m));
    game.request_close();
    EXPECT_TRUE(game.wait_for_output("X clicked! This program will close!\n", 3s, m));
    EXPECT_EQ(game.wait_for_exit(3s), 0);
    EXPECT_EQ(dir.read("omovelog.txt"), "ASXC]");
}

TEST(Window, WithoutADisplayTheGameReportsTheSdlErrorAndEndsWithStatusMinusOne)
{
    TempDir dir = make_game_dir();
    // env puts the unserved display in place of the test server's, then runs the game.
    GameProcess game(dir.path(), {"DISPLAY=" + display_nobody_serves(), "SDL_VIDEODRIVER=x11", MORVAT_GAME_BIN},
                     "/usr/bin/env");
    EXPECT_EQ(game.wait_for_exit(5s), 255);
    const std::string out = game.output();
    const bool sdl_init = out.starts_with("SDL could not initialize! SDL_Error: ");
    const bool window = out.starts_with("Window could not be created! SDL_Error: ");
    EXPECT_TRUE(sdl_init || window) << out;
    // One line, with SDL's reason in it, and nothing after it.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_TRUE(out.ends_with("\n")) << out;
    EXPECT_GT(out.size(), std::string("Window could not be created! SDL_Error: \n").size()) << out;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "omovelog.txt"));
}

} // namespace
} // namespace e2e
