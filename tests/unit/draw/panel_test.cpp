// The status panel and the command caption: the time played, the caption of each command,
// and where their lines stand at both window sizes.
#include "draw/draw.h"
#include "game/game.h"
#include "software_canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <utility>

namespace {

// Checks the status panel and the command caption by setting the game's globals, calling the draw
// function and comparing the result with text buffer contents or canvas pixels. The drawing tests
// first build a software canvas, which sets the screen size and opens the off-screen picture, then
// load the font, since the draw calls use both. The split and caption lookup tests need no canvas,
// as they only compare returned values. State set by one case carries over to the next case of the
// same test; the fixture resets it only between tests.
class Panel : public DrawingTest {};

TEST_F(Panel, ElapsedSecondsSplitIntoUnwrappedHoursMinutesAndSeconds)
{
    struct split_case {
        int32_t elapsed, hours, minutes, seconds;
    };
    // Hours are never folded into days: 360000 s gives 100 h. The largest input leaves 2147483647
    // - 596523 * 3600 = 847 s, which is 14 min 7 s.
    const split_case cases[] = {
        {0, 0, 0, 0},    {59, 0, 0, 59},      {60, 0, 1, 0},       {3599, 0, 59, 59},
        {3725, 1, 2, 5}, {86399, 23, 59, 59}, {360000, 100, 0, 0}, {INT32_MAX, 596523, 14, 7},
    };
    for (const split_case& c : cases) {
        const elapsed_time t = split_elapsed(c.elapsed);
        EXPECT_EQ(t.hours, c.hours) << c.elapsed;
        EXPECT_EQ(t.minutes, c.minutes) << c.elapsed;
        EXPECT_EQ(t.seconds, c.seconds) << c.elapsed;
    }
}

// The time line is the panel's last: after drawing, the text buffer still holds it.
TEST_F(Panel, TimeLineCountsFromTheGameLoopsStart)
{
    software_canvas canvas(1280, 720);
    ASSERT_TRUE(canvas.ready());
    canvas.load_game_font();
    make_rainbow_palette(40);
    // Minutes and seconds are padded to two digits, hours are not: 3725 s reads 1:02:05.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Time 0:00:00"},
        {59, "Time 0:00:59"},
        {3725, "Time 1:02:05"},
        {360000, "Time 100:00:00"},
    };
    for (const auto& [elapsed, line] : cases) {
        elapsed_seconds = elapsed;
        draw_status_panel();
        EXPECT_STREQ(text_buffer, line);
    }
}

TEST_F(Panel, LinesStandOnTextRowsEightToFifteenUnderTheRainbowTitle)
{
    struct layout_case {
        int32_t width, height, x, scale, first_row_y, title_scale;
    };
    // The first row's y is eight text lines of 8 * scale pixels: 8 * 24 = 192 at scale 3 and 8 *
    // 40 = 320 at scale 5.
    for (const layout_case c : {layout_case{1280, 720, 4, 3, 192, 9}, layout_case{1920, 1080, 6, 5, 320, 13}}) {
        SCOPED_TRACE(c.width);
        screen_width = c.width;
        screen_height = c.height;
        // Lives for one pass only, so the picture and font of one size are released before the
        // next size opens; the font must therefore be loaded again in each pass.
        software_canvas canvas(c.width, c.height);
        ASSERT_TRUE(canvas.ready());
        canvas.load_game_font();
        make_rainbow_palette(40);
        score = 1234;
        lines_cleared_total = 56;
        main_block.id = 'T';
        hold_block.id = 'O';
        move_count = 789;
        back_to_back = 2;
        combo = 3;
        elapsed_seconds = 3725;
        title_color_index = 100;
        draw_status_panel();
        EXPECT_EQ(text_x, c.x);

        const char* lines[] = {"Score 1234", "Lines 56", "This T",  "Hold O",
                               "Move 789",   "B2B 2",    "Combo 3", "Time 1:02:05"};
        const int line_height = 8 * c.scale;
        for (int k = 0; k < 8; k++) {
            const int y = c.first_row_y + k * line_height;
            // The line and black up to the wall.
            const int right = c.width / 3;
            // The rectangle starts at x 0, so stray pixels left of the text fail too. At 1280x720
            // the last line, k = 7, covers y 360 to 383.
            EXPECT_TRUE(shows_only_text(canvas, lines[k], c.x, y, c.scale, 0, y, right, y + line_height));
        }
        // Nothing below the last line.
        EXPECT_TRUE(shows_only_text(canvas, "", 0, 0, 1, 0, c.first_row_y + 8 * line_height, c.width, c.height));

        // The title "Morvat\n Quob" from palette entry 100 on, at y 32 with its own scale.
        const auto squares = font_reference::lit_squares("Morvat\n Quob", c.x, 32, c.title_scale, font_bmp());
        // Samples every seventh lit square at its bottom-right pixel, which stays black if the
        // square is drawn too small. The k-th lit square takes entry 100 + k, so square 140 wraps
        // round to entry 0.
        for (size_t k = 0; k < squares.size(); k += 7) {
            ASSERT_EQ(canvas.pixel(squares[k].x + c.title_scale - 1, squares[k].y + c.title_scale - 1),
                      static_cast<uint32_t>(morvat_palette[(100 + k) % 240]))
                << "square " << k;
        }
        // One draw moves the title's starting colour on by a single entry, while the running
        // palette index moves on once per lit square.
        EXPECT_EQ(title_color_index, 101);
        EXPECT_EQ(morvat_palette_index, static_cast<int32_t>((100 + squares.size()) % 240));
    }
}

TEST_F(Panel, NothingHeldLeavesTheHoldLineAtItsBlank)
{
    software_canvas canvas(1280, 720);
    ASSERT_TRUE(canvas.ready());
    canvas.load_game_font();
    make_rainbow_palette(40);
    spawn_block();
    draw_status_panel();
    // Rows 10 and 11 of the panel: 192 + 2 * 24 = 240, and 264 for the next.
    EXPECT_TRUE(shows_only_text(canvas, "This I", 4, 240, 3, 0, 240, 400, 264));
    EXPECT_TRUE(shows_only_text(canvas, "Hold ", 4, 264, 3, 0, 264, 400, 288));
}

TEST_F(Panel, EveryCommandHasItsCaption)
{
    // 'P' is missing here because its caption depends on the saved states; it has its own test.
    const std::pair<char, const char*> rows[] = {
        {'0', "State 0\nselected."},
        {'1', "State 1\nselected."},
        {'2', "State 2\nselected."},
        {'3', "State 3\nselected."},
        {'4', "State 4\nselected."},
        {'5', "State 5\nselected."},
        {'6', "State 6\nselected."},
        {'7', "State 7\nselected."},
        {'8', "State 8\nselected."},
        {'9', "State 9\nselected."},
        {'A', "A/Left"},
        {'C', "C/Hold Block"},
        {'D', "D/Right"},
        {'I', "I/Game Save"},
        {'S', "S/Down"},
        {'W', "W/Up"},
        {'X', "X/Rotate Right"},
        {'Z', "Z/Rotate Left"},
    };
    for (const auto& [id, caption] : rows) {
        EXPECT_STREQ(move_caption(id), caption) << id;
    }
    // Every other byte has none: no command yet, the playfield styles, the loop markers,
    // lower case, and whatever else a replay file may hold.
    for (int id = -128; id < 128; id++) {
        const char c = static_cast<char>(id);
        // strchr also finds the terminating zero, so without the '\0' test the byte 0 would be
        // skipped instead of checked.
        if (c == 'P' || (c != '\0' && std::strchr("0123456789ACDISWXZ", c) != nullptr)) {
            continue;
        }
        EXPECT_STREQ(move_caption(c), "") << id;
    }
}

TEST_F(Panel, LoadCaptionDependsOnTheSlotSelectedNow)
{
    constexpr const char* nothing_to_load = "P pressed\nbut there\nis no game state\nto load.";
    EXPECT_STREQ(move_caption('P'), nothing_to_load);
    // Only slot 3 is filled, so moving to slot 4 and back shows that the caption follows the
    // current index, not the mere existence of a save.
    save_index = 3;
    save_game_state();
    EXPECT_STREQ(move_caption('P'), "P/Game Load");
    save_index = 4;
    EXPECT_STREQ(move_caption('P'), nothing_to_load);
    save_index = 3;
    EXPECT_STREQ(move_caption('P'), "P/Game Load");
}

TEST_F(Panel, CaptionStandsRightOfThePlayfieldNearTheTop)
{
    struct caption_case {
        int32_t width, height;
        char id;
        const char* text;
        int x, y, scale;
    };
    // Both x values are 11/16 of the width; y is a sixteenth of the height, with 67.5 cut to 67.
    // An id without a caption must still set the position and empty the buffer.
    const caption_case cases[] = {
        {1280, 720, '7', "State 7\nselected.", 880, 45, 3},
        {1280, 720, 'P', "P pressed\nbut there\nis no game state\nto load.", 880, 45, 3},
        {1920, 1080, 'X', "X/Rotate Right", 1320, 67, 4},
        {1280, 720, 'q', "", 880, 45, 3},
        {1280, 720, 0, "", 880, 45, 3},
    };
    for (const caption_case& c : cases) {
        // The id is printed as a number because 'q' and 0 are cases too, and 0 has no visible
        // character.
        SCOPED_TRACE(testing::Message() << c.width << " " << static_cast<int>(c.id));
        screen_width = c.width;
        screen_height = c.height;
        software_canvas canvas(c.width, c.height);
        ASSERT_TRUE(canvas.ready());
        canvas.load_game_font();
        move_id = c.id;
        draw_move_caption();
        EXPECT_EQ(text_x, c.x);
        EXPECT_STREQ(text_buffer, c.text);
        // Compares the whole canvas, so an empty caption must leave it entirely black.
        EXPECT_TRUE(shows_only_text(canvas, c.text, c.x, c.y, c.scale));
    }
}

} // namespace
