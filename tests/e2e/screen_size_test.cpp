// -fullscreen on desktops of other sizes than the game's 1920 x 1080 layout, under a window
// manager that makes the window as large as the screen: the whole picture must show, scaled
// to fit, with black bars where the screen's shape differs from 16:9.
#include "harness.h"
#include "playfield_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace e2e {
namespace {

// Where SDL puts the 1920 x 1080 picture in a window of another size: scaled by one factor
// for both directions, as large as fits, centred.
struct Fit {
    double scale;
    int x0, y0, width, height; // the picture's place in the window

    Fit(int window_width, int window_height)
    {
        scale = std::min(window_width / 1920.0, window_height / 1080.0);
        width = std::min(window_width, static_cast<int>(std::floor(1920 * scale)));
        height = std::min(window_height, static_cast<int>(std::floor(1080 * scale)));
        x0 = (window_width - width) / 2;
        y0 = (window_height - height) / 2;
    }
    // The window pixel showing the layout's pixel (x, y).
    int x(double layout_x) const { return x0 + static_cast<int>(layout_x * scale); }
    int y(double layout_y) const { return y0 + static_cast<int>(layout_y * scale); }
};

constexpr Layout kLayout = kFullscreen; // 54-pixel cells, playfield from x = 690

// Centre of playfield cell (column, row) in layout pixels; column -1 and 10 are the walls.
double cell_centre_x(int column)
{
    return kLayout.field_x + kLayout.block * column + kLayout.block / 2.0;
}
double cell_centre_y(int row)
{
    return kLayout.block * row + kLayout.block / 2.0;
}

// Both walls in every one of the 20 rows, the I block lying on the floor in columns 3..6 and
// every other cell of the bottom and top rows black.
::testing::AssertionResult shows_block_on_the_floor(const Image& img, const Fit& fit)
{
    for (int row = 0; row < 20; ++row)
        for (int column : {-1, 10}) {
            const int px = fit.x(cell_centre_x(column)), py = fit.y(cell_centre_y(row));
            if (img.pixel(px, py) != kWallGrey)
                return ::testing::AssertionFailure()
                       << "wall at row " << row << " (" << px << "," << py << ") is " << rgb_hex(img.pixel(px, py));
        }
    for (int row : {0, 19})
        for (int column = 0; column < 10; ++column) {
            const Rgb want = row == 19 && column >= 3 && column <= 6 ? kCyan : kCellBlack;
            const int px = fit.x(cell_centre_x(column)), py = fit.y(cell_centre_y(row));
            if (img.pixel(px, py) != want)
                return ::testing::AssertionFailure()
                       << "cell (" << column << "," << row << ") at (" << px << "," << py << ") is "
                       << rgb_hex(img.pixel(px, py)) << ", expected " << rgb_hex(want);
        }
    return ::testing::AssertionSuccess();
}

// The status panel's lines (Score to Time: rows 8 to 15 of 40 pixels, left of the wall) hold
// white text, and so does its last line alone.
::testing::AssertionResult shows_panel(const Image& img, const Fit& fit)
{
    auto has_white = [&](double top, double bottom) {
        for (int y = fit.y(top); y < fit.y(bottom); ++y)
            for (int x = fit.x(0); x < fit.x(kLayout.field_x - kLayout.block); ++x)
                if (img.pixel(x, y) == 0xFFFFFF)
                    return true;
        return false;
    };
    if (!has_white(320, 640))
        return ::testing::AssertionFailure() << "no panel text";
    if (!has_white(600, 640))
        return ::testing::AssertionFailure() << "no Time line at the panel's foot";
    return ::testing::AssertionSuccess();
}

struct ScreenSize {
    int width, height;
};

class FullscreenOnScreen : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(FullscreenOnScreen, ShowsTheWholePictureScaledToFit)
{
    const ScreenSize screen = GetParam();
    XServer server(ScreenSetup{screen.width, screen.height, true});
    TempDir dir = make_game_dir();
    GameProcess game(dir.path(), {"-fullscreen"}, MORVAT_GAME_BIN, server);
    Rect r;
    ASSERT_TRUE(game.wait_until(
        [&](const Image&) {
            r = game.window_rect();
            return r.x == 0 && r.y == 0 && r.width == screen.width && r.height == screen.height;
        },
        5s))
        << "window " << r.width << "x" << r.height << " at (" << r.x << "," << r.y << ")";
    ASSERT_TRUE(game.enter_game());
    // Down to the floor: the I block comes in on row 1 and stops on row 19.
    for (int i = 0; i < 18; ++i)
        game.tap(XK_s);
    const Fit fit(screen.width, screen.height);
    Image img;
    EXPECT_TRUE(game.wait_until(
        [&](const Image& shot) { return static_cast<bool>(shows_block_on_the_floor(shot, fit)); }, 3s, &img))
        << shows_block_on_the_floor(img, fit).message();
    EXPECT_TRUE(shows_panel(img, fit));
    // Outside the picture the window stays black.
    if (fit.y0 > 0) {
        EXPECT_TRUE(all_pixels(img, 0, 0, screen.width - 1, fit.y0 - 1, kCellBlack));
        EXPECT_TRUE(all_pixels(img, 0, fit.y0 + fit.height, screen.width - 1, screen.height - 1, kCellBlack));
    }
    if (fit.x0 > 0) {
        EXPECT_TRUE(all_pixels(img, 0, 0, fit.x0 - 1, screen.height - 1, kCellBlack));
        EXPECT_TRUE(all_pixels(img, fit.x0 + fit.width, 0, screen.width - 1, screen.height - 1, kCellBlack));
    }
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(3s), 0);
    EXPECT_EQ(dir.read("omovelog.txt"), std::string(18, 'S'));
}

// Smaller and larger than the layout, at 16:9 and near it, and a 4:3 screen with bars above
// and below.
INSTANTIATE_TEST_SUITE_P(Desktops, FullscreenOnScreen,
                         ::testing::Values(ScreenSize{1366, 768}, ScreenSize{2560, 1440}, ScreenSize{1024, 768}),
                         [](const ::testing::TestParamInfo<ScreenSize>& size) {
                             return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

} // namespace
} // namespace e2e
