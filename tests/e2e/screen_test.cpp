// What the player sees: the title screen and how it is left, the status panel, the
// command caption and the spinning square, compared pixel by pixel with the font image.
#include "font_reference.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2e {
namespace {

using font_reference::font_image;

const font_image& font_bmp()
{
    static const font_image f = font_reference::load_font_image(MORVAT_SOURCE_DIR "/font/FreeBASIC Font 8.bmp");
    return f;
}

// The cells of `text` drawn at (x, y) with `scale` show exactly its glyphs: white where a
// glyph pixel is lit, black elsewhere.
::testing::AssertionResult shows_text(const Image& img, std::string_view text, int x, int y, int scale)
{
    return picture_checks::shows_text(view_of(img), font_bmp(), text, x, y, scale,
                                      picture_checks::outside_cells::unchecked);
}

// Rainbow text: every lit glyph pixel is a uniform scale x scale square in the palette colour
// after the previous square's, every unlit pixel of its cells left of `right_edge` black.
// On success `start` receives the palette index of the first square.
::testing::AssertionResult shows_rainbow(const Image& img, std::string_view text, int x, int y, int scale,
                                         int* start = nullptr, int right_edge = 1 << 30)
{
    static const std::vector<std::uint32_t> palette = font_reference::rainbow_240();
    const auto squares = font_reference::lit_squares(text, x, y, scale, font_bmp());
    if (squares.empty())
        return ::testing::AssertionFailure() << "no lit pixels in \"" << text << "\"";
    int first_index = -1;
    for (std::size_t i = 0; i < palette.size(); i++)
        if (palette[i] == img.pixel(squares[0].x, squares[0].y))
            first_index = static_cast<int>(i);
    if (first_index < 0)
        return ::testing::AssertionFailure()
               << "first square of \"" << text << "\" at (" << squares[0].x << "," << squares[0].y << ") is "
               << rgb_hex(img.pixel(squares[0].x, squares[0].y)) << ", not a palette colour";
    for (std::size_t k = 0; k < squares.size(); k++) {
        const Rgb want = palette[(first_index + k) % palette.size()];
        for (int dy = 0; dy < scale; dy++)
            for (int dx = 0; dx < scale; dx++) {
                const Rgb got = img.pixel(squares[k].x + dx, squares[k].y + dy);
                if (got != want)
                    return ::testing::AssertionFailure()
                           << "square " << k << " of \"" << text << "\": (" << squares[k].x + dx << ","
                           << squares[k].y + dy << ") is " << rgb_hex(got) << ", expected " << rgb_hex(want)
                           << " (palette " << (first_index + k) % palette.size() << ")";
            }
    }
    const auto pic = font_reference::picture(text, x, y, scale, font_bmp());
    int x0, y0, x1, y1;
    pic.bounds(x0, y0, x1, y1);
    for (int py = y0; py < y1; py++)
        for (int px = x0; px < std::min(x1, right_edge); px++)
            if (pic.at(px, py) == 0 && img.pixel(px, py) != 0)
                return ::testing::AssertionFailure() << "unlit pixel (" << px << "," << py << ") of \"" << text
                                                     << "\" is " << rgb_hex(img.pixel(px, py));
    if (start)
        *start = first_index;
    return ::testing::AssertionSuccess();
}

constexpr const char* kPrompt = "Press Enter to Begin game.";

bool title_is_up(const Image& img)
{
    return shows_text(img, kPrompt, 12, 450, 4);
}
bool game_is_up(const Image& img)
{
    return img.pixel(430, 300) == kWallGrey;
}

// Waits for the title screen's prompt.
void wait_for_title(GameProcess& game)
{
    Image last;
    ASSERT_TRUE(game.wait_until(title_is_up, 5s, &last)) << shows_text(last, kPrompt, 12, 450, 4).message();
}

// The screen stays on the title for a while (several frames at 60 per second).
::testing::AssertionResult title_stays(GameProcess& game)
{
    std::this_thread::sleep_for(250ms);
    if (!game.running())
        return ::testing::AssertionFailure() << "the game ended";
    Image img = game.screenshot();
    if (game_is_up(img))
        return ::testing::AssertionFailure() << "the game has started";
    return shows_text(img, kPrompt, 12, 450, 4);
}

TEST(TitleScreen, TextStandsWhereItBelongsAndTheTitleRunsThroughThePalette)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path());
    ASSERT_NO_FATAL_FAILURE(wait_for_title(game));
    Image img = game.screenshot();
    // Credit line prefixes on text rows 5, 6 and 8 of 32 pixels.
    EXPECT_TRUE(shows_text(img, "Programming: ", 12, 160, 4));
    EXPECT_TRUE(shows_text(img, "Inspiration:    ", 12, 192, 4));
    EXPECT_TRUE(shows_text(img, "Email: ", 12, 256, 4));
    int start = -1;
    ASSERT_TRUE(shows_rainbow(img, "Morvat Quob", 12, 22, 12, &start));
    // The colours move on from frame to frame.
    int later = start;
    EXPECT_TRUE(game.wait_until(
        [&](const Image& next) { return shows_rainbow(next, "Morvat Quob", 12, 22, 12, &later) && later != start; },
        2s));
    EXPECT_TRUE(game.running());
}

TEST(TitleScreen, PressingEnterIsNotEnoughReleasingItStartsTheGame)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path());
    ASSERT_NO_FATAL_FAILURE(wait_for_title(game));
    game.press(XK_Return);
    EXPECT_TRUE(title_stays(game)); // held well below the key repeat delay
    game.release(XK_Return);
    EXPECT_TRUE(game.wait_for_pixel(430, 300, kWallGrey, 3s));
}

TEST(TitleScreen, KeypadEnterAndCommandKeysNeitherLeaveNorReachTheGame)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path());
    ASSERT_NO_FATAL_FAILURE(wait_for_title(game));
    for (KeySym k : {KeySym{XK_KP_Enter}, KeySym{XK_s}, KeySym{XK_space}}) {
        SCOPED_TRACE(k);
        game.tap(k);
        EXPECT_TRUE(title_stays(game));
    }
    game.tap(XK_Return);
    ASSERT_TRUE(game.wait_for_pixel(430, 300, kWallGrey, 3s));
    // The S pressed on the title never moved the block: no moves, no caption.
    Image img = game.screenshot();
    EXPECT_TRUE(shows_text(img, "Move 0", 4, 288, 3));
    EXPECT_TRUE(all_pixels(img, 880, 45, 1279, 140, 0x000000));
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(3s), 0);
    EXPECT_EQ(dir.read("omovelog.txt"), "");
}

TEST(TitleScreen, ReleasingEscapeStartsTheGameWhereEscapeEndsIt)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path());
    ASSERT_NO_FATAL_FAILURE(wait_for_title(game));
    game.press(XK_Escape);
    EXPECT_TRUE(title_stays(game));
    game.release(XK_Escape);
    ASSERT_TRUE(game.wait_for_pixel(430, 300, kWallGrey, 3s));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(game.running()) << game.output();
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(3s), 0);
}

TEST(TitleScreen, ClosingTheWindowStartsTheGameASecondCloseEndsIt)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path());
    ASSERT_NO_FATAL_FAILURE(wait_for_title(game));
    game.request_close();
    ASSERT_TRUE(game.wait_for_pixel(430, 300, kWallGrey, 3s));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(game.running());
    EXPECT_EQ(game.output().find("X clicked"), std::string::npos) << game.output();
    game.request_close();
    EXPECT_TRUE(game.wait_for_output("X clicked! This program will close!\n", 3s));
    EXPECT_EQ(game.wait_for_exit(3s), 0);
}

TEST(StatusPanel, FreshGameShowsItsLinesOnRowsEightToFifteen)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    Image img = game.screenshot();
    const std::pair<const char*, int> lines[] = {
        {"Score 0", 192}, {"Lines 0", 216}, {"This I", 240},  {"Hold ", 264},
        {"Move 0", 288},  {"B2B 0", 312},   {"Combo 0", 336}, {"Time 0:00:0", 360},
    };
    for (const auto& [text, y] : lines)
        EXPECT_TRUE(shows_text(img, text, 4, y, 3));
    // Nothing is held: "Hold " ends with its blank.
    EXPECT_TRUE(all_pixels(img, 4 + 5 * 24, 264, 4 + 12 * 24, 264 + 23, 0x000000));
    // The last digit of the time is a digit.
    bool digit = false;
    for (char d = '0'; d <= '9'; d++)
        digit = digit || shows_text(img, std::string("Time 0:00:") + d, 4, 360, 3);
    EXPECT_TRUE(digit);
    // The rainbow title, "Quob" one cell in on the second line; "Morvat" runs over the
    // left wall (x 424 on), which shows between its letters.
    EXPECT_TRUE(shows_rainbow(img, "Morvat\n Quob", 4, 32, 9, nullptr, 424));
}

TEST(CommandCaption, NamesTheLastCommandRightOfThePlayfield)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    EXPECT_TRUE(all_pixels(game.screenshot(), 860, 0, 1279, 719, 0x000000)); // no command yet
    game.tap(XK_s);
    Image last;
    EXPECT_TRUE(game.wait_until([](const Image& img) { return shows_text(img, "S/Down", 880, 45, 3); }, 2s, &last))
        << shows_text(last, "S/Down", 880, 45, 3).message();
    constexpr const char* nothing_to_load = "P pressed\nbut there\nis no game state\nto load.";
    game.tap(XK_p);
    EXPECT_TRUE(
        game.wait_until([&](const Image& img) { return shows_text(img, nothing_to_load, 880, 45, 3); }, 2s, &last))
        << shows_text(last, nothing_to_load, 880, 45, 3).message();
    // Nothing else right of the playfield: the longer caption replaced the shorter one.
    EXPECT_TRUE(picture_checks::shows_text(view_of(last), font_bmp(), nothing_to_load, 880, 45, 3, {860, 0, 1280, 720},
                                           picture_checks::outside_cells::black));
}

TEST(SpinningSquare, FirstFrameStandsOnACornerBesideThePlayfield)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path(), {"-fps=1"}); // one frame a second: the first stays up a while
    ASSERT_TRUE(game.enter_game(8s));
    Image img = game.screenshot();
    // Centre (220, 562), corners (220, 439), (343, 562), (220, 685), (97, 562).
    long white = 0, other = 0;
    for (int y = 420; y < 705; y++) {
        for (int x = 80; x < 360; x++) {
            const Rgb p = img.pixel(x, y);
            if (p == 0xFFFFFF) {
                white++;
            } else if (p != 0) {
                other++;
            }
            // The diamond |dx| + |dy| <= 123 is white inside and black outside, give or
            // take a few pixels at its edge.
            const int d = std::abs(x - 220) + std::abs(y - 562);
            if (d >= 126) {
                ASSERT_EQ(p, 0u) << "(" << x << "," << y << ")";
            }
            if (d <= 119) {
                ASSERT_EQ(p, 0xFFFFFFu) << "(" << x << "," << y << ")";
            }
        }
    }
    EXPECT_NEAR(white, 2 * 123 * 123, 2 * 123 * 123 * 3 / 100);
    EXPECT_EQ(other, 0);
    // Tips: just inside is white, just beyond is black.
    const std::pair<int, int> inside[] = {{220, 442}, {340, 562}, {220, 682}, {100, 562}};
    const std::pair<int, int> beyond[] = {{220, 436}, {346, 562}, {220, 688}, {94, 562}};
    for (auto [x, y] : inside) {
        EXPECT_EQ(img.pixel(x, y), 0xFFFFFFu) << x << "," << y;
    }
    for (auto [x, y] : beyond) {
        EXPECT_EQ(img.pixel(x, y), 0u) << x << "," << y;
    }
    // Each tip points straight along an axis, as only in the first frame: one degree later
    // the tips stand two pixels to the side. Mean column (row) of the white pixels in the
    // eight rows (columns) nearest each tip; pixel 219 spans 219..220, so a tip on x = 220
    // gives a mean of about 219.5.
    auto mean_white = [&](int x0, int y0, int x1, int y1, bool along_x) {
        double sum = 0;
        long n = 0;
        for (int y = y0; y <= y1; y++) {
            for (int x = x0; x <= x1; x++) {
                if (img.pixel(x, y) == 0xFFFFFF) {
                    sum += along_x ? x : y;
                    n++;
                }
            }
        }
        return n ? sum / n : -1.0;
    };
    EXPECT_NEAR(mean_white(200, 439, 240, 446, true), 219.5, 0.9);  // top
    EXPECT_NEAR(mean_white(200, 678, 240, 685, true), 219.5, 0.9);  // bottom
    EXPECT_NEAR(mean_white(336, 542, 343, 582, false), 561.5, 0.9); // right
    EXPECT_NEAR(mean_white(97, 542, 104, 582, false), 561.5, 0.9);  // left
}

TEST(Fullscreen, TitlePanelAndCaptionFollowTheLargerLayout)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path(), {"-fullscreen"});
    Image last;
    ASSERT_TRUE(game.wait_until([](const Image& img) { return shows_text(img, kPrompt, 19, 675, 6); }, 5s, &last))
        << shows_text(last, kPrompt, 19, 675, 6).message();
    EXPECT_TRUE(shows_rainbow(last, "Morvat Quob", 19, 33, 19));
    ASSERT_TRUE(game.enter_game());
    Image img = game.screenshot();
    EXPECT_TRUE(shows_text(img, "Score 0", 6, 320, 5));
    EXPECT_TRUE(shows_text(img, "This I", 6, 400, 5));
    EXPECT_TRUE(shows_text(img, "Combo 0", 6, 560, 5));
    EXPECT_TRUE(shows_text(img, "Time 0:00:0", 6, 600, 5));
    EXPECT_TRUE(shows_rainbow(img, "Morvat\n Quob", 6, 32, 13));
    game.tap(XK_s);
    EXPECT_TRUE(game.wait_until([](const Image& i) { return shows_text(i, "S/Down", 1320, 67, 4); }, 2s, &last))
        << shows_text(last, "S/Down", 1320, 67, 4).message();
}

} // namespace
} // namespace e2e
