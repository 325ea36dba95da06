// morvat-replay's pictures against the real game: the game replays the first N bytes of a
// recorded game at its normal rate and stays at that position once its replay ends; its window
// must show what `morvat-replay -at N -png` drew, at either window size.
//
// Compared pixel for pixel: the playfield with its walls (and its cells, read as the other
// tests read them), the panel's lines from Score to Combo, and everything right of the
// playfield (the caption). Left out, because they differ by nature: the rainbow title (its
// colours depend on how long the title screen stayed up), the panel's time line (the game's
// wall clock) and the square (it keeps turning in the live game after the replay has ended).
#include "harness.h"
#include "playfield_view.h"

#include "game/game.h"
#include "input/input.h"
#include "studio/png_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

constexpr int kGlyphHeight = 8; // the font image's glyphs

// Where the game's picture is split, for one window size.
struct Regions {
    Rect playfield;  // the cells and both walls
    Rect panel;      // the lines Score .. Combo
    Rect right_side; // the caption, right of the right wall
};

Regions regions_of(const Layout& l)
{
    const int panel_scale = l.width / 360;
    const int line = kGlyphHeight * panel_scale;
    const int left_wall = l.field_x - l.block;
    const int right_end = l.field_x + 11 * l.block;
    return Regions{{left_wall, 0, right_end - left_wall, l.height},
                   {0, 8 * line, left_wall, 7 * line},
                   {right_end, 0, l.width - right_end, l.height}};
}

Image image_of(const rgb_picture& picture)
{
    Image image;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels = picture.pixels;
    return image;
}

::testing::AssertionResult same_pixels(const Image& shown, const Image& drawn, Rect r, const char* what)
{
    long differ = 0;
    std::string first;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (shown.pixel(x, y) != drawn.pixel(x, y) && differ++ == 0)
                first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + rgb_hex(shown.pixel(x, y)) +
                        " in the game, " + rgb_hex(drawn.pixel(x, y)) + " in the picture";
    if (differ == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": " << differ << " pixels differ, first " << first;
}

::testing::AssertionResult game_shows_picture(const Image& shown, const Image& drawn, const Layout& l)
{
    if (shown.width != drawn.width || shown.height != drawn.height)
        return ::testing::AssertionFailure() << "the window is " << shown.width << "x" << shown.height
                                             << ", the picture " << drawn.width << "x" << drawn.height;
    const Regions r = regions_of(l);
    if (board_on_screen(shown, l) != board_on_screen(drawn, l))
        return ::testing::AssertionFailure() << "cells: the game shows" << describe(board_on_screen(shown, l))
                                             << ", the picture" << describe(board_on_screen(drawn, l));
    if (auto same = same_pixels(shown, drawn, r.playfield, "playfield"); !same)
        return same;
    if (auto same = same_pixels(shown, drawn, r.panel, "panel lines"); !same)
        return same;
    return same_pixels(shown, drawn, r.right_side, "caption");
}

struct RecordedGame {
    std::string log;
    std::vector<std::string> options;
};

RecordedGame recorded(const std::string& name)
{
    const std::filesystem::path data = std::filesystem::path(MORVAT_SOURCE_DIR) / "tests" / "data";
    RecordedGame game{read_file(data / (name + ".log")), {}};
    std::istringstream words(read_file(data / (name + ".options")));
    for (std::string w; words >> w;)
        game.options.push_back(w);
    return game;
}

// The position right after the first lock that cleared rows, worked out with the rules.
std::size_t just_after_first_clear(const RecordedGame& game)
{
    reset_game_state();
    rules_messages = 0;
    for (const std::string& o : game.options)
        apply_block_option(o.c_str());
    spawn_block();
    for (std::size_t i = 0; i < game.log.size(); ++i) {
        carry_out_replayed_byte(static_cast<unsigned char>(game.log[i]));
        if (lines_cleared_total > 0)
            return i + 1;
    }
    ADD_FAILURE() << "the game clears no row";
    return game.log.size();
}

void expect_game_shows_picture_at(const RecordedGame& game, std::size_t position, bool fullscreen)
{
    SCOPED_TRACE("position " + std::to_string(position) + (fullscreen ? ", fullscreen" : ""));
    TempDir dir = make_game_dir({{"imovelog.txt", game.log.substr(0, position)}, {"game.log", game.log}});
    std::vector<std::string> size = fullscreen ? std::vector<std::string>{"-fullscreen"} : std::vector<std::string>{};

    std::vector<std::string> args = game.options;
    args.insert(args.end(), size.begin(), size.end());
    args.insert(args.end(), {"-at", std::to_string(position), "-png", "picture.png", "game.log"});
    GameProcess tool(dir.path(), args, MORVAT_REPLAY_BIN);
    ASSERT_EQ(tool.wait_for_exit(30s), 0) << tool.output();
    rgb_picture picture;
    ASSERT_EQ(read_png_file((dir.path() / "picture.png").c_str(), &picture), "");
    const Image drawn = image_of(picture);

    std::vector<std::string> game_args = game.options;
    game_args.insert(game_args.end(), size.begin(), size.end());
    GameProcess live(dir.path(), game_args);
    ASSERT_TRUE(live.enter_game());
    const Ms replay_time{static_cast<long>(position) * 1000 / 60};
    ASSERT_TRUE(live.wait_for_output("End of file reached.", replay_time + 20s));
    const Layout& layout = fullscreen ? kFullscreen : kWindowed;
    Image last;
    if (!live.wait_until(
            [&](const Image& shown) { return static_cast<bool>(game_shows_picture(shown, drawn, layout)); }, 3s,
            &last)) {
        EXPECT_TRUE(game_shows_picture(last, drawn, layout));
        last.save_png(dir.path() / "game.png");
    }
    live.tap(XK_Escape);
    EXPECT_EQ(live.wait_for_exit(5s), 0);
}

// The start, a block in the middle of its moves, the frame right after a clear and the end.
TEST(ReplayPictures, ShowWhatTheGameShowsAtThatPosition)
{
    const RecordedGame holds = recorded("holds_and_clear");
    const std::size_t holds_clear = just_after_first_clear(holds);
    expect_game_shows_picture_at(holds, 0, false);
    expect_game_shows_picture_at(holds, 10, false);
    expect_game_shows_picture_at(holds, holds_clear, false);
    expect_game_shows_picture_at(holds, holds.log.size(), false);

    const RecordedGame spin = recorded("tgirl_spin_single");
    expect_game_shows_picture_at(spin, just_after_first_clear(spin), false);
    expect_game_shows_picture_at(spin, spin.log.size(), false);

    const RecordedGame four_rows = recorded("longboi_four_rows");
    expect_game_shows_picture_at(four_rows, just_after_first_clear(four_rows), false);
}

TEST(ReplayPictures, ShowWhatTheGameShowsFullscreen)
{
    const RecordedGame holds = recorded("holds_and_clear");
    expect_game_shows_picture_at(holds, 10, true);
    expect_game_shows_picture_at(holds, just_after_first_clear(holds), true);
    const RecordedGame spin = recorded("tgirl_spin_single");
    expect_game_shows_picture_at(spin, spin.log.size(), true);
}

} // namespace
} // namespace e2e
