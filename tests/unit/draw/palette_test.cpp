// The rainbow palette: its colours for a few step counts, the clamp at the table's end,
// the cursor's wrap and the title colour cycle.
#include "draw/draw.h"
#include "game/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Builds the rainbow palette for various step counts and compares the stored colours, the length
// and the cursor with values worked out by hand. The palette is six segments of n steps from red
// round to red again, so n steps give 6 * n entries. make_rainbow_palette has to run before the
// cursor or title tests mean anything, because palette_next and the title cycle wrap at the length
// it stores. The table, length, cursor and title start are globals, and SetUp resets the last
// three while tests that need known table contents write them first.
class Palette : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        reset_drawing_state();
        morvat_palette_length = 0;
        morvat_palette_index = 0;
        title_color_index = 0;
        font = morvat_font{};
    }
};

std::vector<int32_t> palette_entries()
{
    // Only the entries in use are copied; whatever lies in the table beyond the length is ignored.
    return std::vector<int32_t>(morvat_palette, morvat_palette + morvat_palette_length);
}

TEST_F(Palette, OneAndTwoStepsGiveThePureHuesAndTheirHalves)
{
    // A non-zero cursor, to show that building a palette moves it back to 0.
    morvat_palette_index = 5;
    make_rainbow_palette(1);
    EXPECT_EQ(palette_entries(), (std::vector<int32_t>{0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF}));
    EXPECT_EQ(morvat_palette_index, 0);

    make_rainbow_palette(2);
    // A half level is 255 / 2 cut to 127, 0x7F, for falling channels as well as rising ones.
    // Taking 127 away from 255 would give 0x80 instead.
    EXPECT_EQ(palette_entries(), (std::vector<int32_t>{0xFF0000, 0xFF7F00, 0xFFFF00, 0x7FFF00, 0x00FF00, 0x00FF7F,
                                                       0x00FFFF, 0x007FFF, 0x0000FF, 0x7F00FF, 0xFF00FF, 0xFF007F}));
}

TEST_F(Palette, FortyStepsGiveTwoHundredFortyColoursSegmentBySegment)
{
    make_rainbow_palette(40);
    ASSERT_EQ(morvat_palette_length, 240);
    EXPECT_EQ(morvat_palette_index, 0);
    struct segment {
        int first_index;
        int32_t first, second, last;
    };
    // One step of 40 is 255 / 40 = 6.375, stored as 0x06, and 39 steps are 248.6, stored as 0xF8.
    // A falling channel uses the steps left, so its second entry is 0xF8 and its last 0x06.
    const segment segments[] = {
        {0, 0xFF0000, 0xFF0600, 0xFFF800},   {40, 0xFFFF00, 0xF8FF00, 0x06FF00},  {80, 0x00FF00, 0x00FF06, 0x00FFF8},
        {120, 0x00FFFF, 0x00F8FF, 0x0006FF}, {160, 0x0000FF, 0x0600FF, 0xF800FF}, {200, 0xFF00FF, 0xFF00F8, 0xFF0006},
    };
    for (const segment& s : segments) {
        SCOPED_TRACE(s.first_index);
        EXPECT_EQ(morvat_palette[s.first_index], s.first);
        EXPECT_EQ(morvat_palette[s.first_index + 1], s.second);
        EXPECT_EQ(morvat_palette[s.first_index + 39], s.last);
    }
    // The levels of the first segment's green, one per entry, truncated: 0, 6, 12, 19, ...
    const int levels[] = {0,   6,   12,  19,  25,  31,  38,  44,  51,  57,  63,  70,  76,  82,
                          89,  95,  102, 108, 114, 121, 127, 133, 140, 146, 153, 159, 165, 172,
                          178, 184, 191, 197, 204, 210, 216, 223, 229, 235, 242, 248};
    for (int i = 0; i < 40; i++) {
        // The shift puts the level in the green byte: entry 3 is 0xFF0000 + (19 << 8) = 0xFF1300.
        EXPECT_EQ(morvat_palette[i], 0xFF0000 + (levels[i] << 8)) << i;
    }
    // No colour repeats, not even across the loop's join.
    std::vector<int32_t> sorted = palette_entries();
    std::sort(sorted.begin(), sorted.end());
    // After sorting, equal colours would be neighbours, so finding no equal pair means all 240
    // differ.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST_F(Palette, NoStepsStoreNothing)
{
    for (int32_t n : {0, -1, -40, INT32_MIN}) {
        SCOPED_TRACE(n);
        // Old values in the table, length and cursor: the length and cursor must go to 0 while the
        // entry stays untouched.
        morvat_palette[0] = 0x123456;
        morvat_palette_length = 7;
        morvat_palette_index = 3;
        make_rainbow_palette(n);
        EXPECT_EQ(morvat_palette_length, 0);
        EXPECT_EQ(morvat_palette_index, 0);
        EXPECT_EQ(morvat_palette[0], 0x123456);
    }
}

TEST_F(Palette, TooManyStepsAreClampedToTheTable)
{
    // The largest n whose six segments fit: 16777216 / 6 cut to 2796202, which fills 16777212
    // entries and leaves 4 over.
    constexpr int32_t largest = 2796202;
    constexpr int32_t capacity = 16777216;
    // One step more would need 16777218 entries, 2 too many; six times INT32_MAX does not even fit
    // in 32 bits.
    for (int32_t n : {largest + 1, INT32_MAX}) {
        SCOPED_TRACE(n);
        for (int32_t i = 6 * largest; i < capacity; i++) {
            // Marks the 4 entries left over, so a write past the clamped length is seen below.
            morvat_palette[i] = 0x5A5A5A;
        }
        make_rainbow_palette(n);
        EXPECT_EQ(morvat_palette_length, 16777212);
        EXPECT_EQ(morvat_palette_index, 0);
        // Each segment starts on its pure hue; the last entry is one step short of red.
        EXPECT_EQ(morvat_palette[0], 0xFF0000);
        EXPECT_EQ(morvat_palette[largest], 0xFFFF00);
        EXPECT_EQ(morvat_palette[5 * largest], 0xFF00FF);
        EXPECT_EQ(morvat_palette[6 * largest - 1], 0xFF0000); // blue 1 of 2796202 shows as 0
        // Blue is 255 * 2 / 2796202 here, still 0. It first reaches 1 at 10966 steps from the end,
        // so with this many steps neighbouring entries do repeat.
        EXPECT_EQ(morvat_palette[6 * largest - 2], 0xFF0000);
        for (int32_t i = 6 * largest; i < capacity; i++) {
            EXPECT_EQ(morvat_palette[i], 0x5A5A5A) << i;
        }
    }
}

TEST_F(Palette, CursorWrapsAtTheEndAndStaysAtZeroWithoutColours)
{
    make_rainbow_palette(40);
    morvat_palette_index = 5;
    palette_next();
    EXPECT_EQ(morvat_palette_index, 6);
    morvat_palette_index = 238;
    palette_next();
    EXPECT_EQ(morvat_palette_index, 239);
    palette_next();
    EXPECT_EQ(morvat_palette_index, 0);

    // With a length of 0 there is nothing to wrap at, and a remainder by the length would divide
    // by zero.
    make_rainbow_palette(0);
    palette_next();
    EXPECT_EQ(morvat_palette_index, 0);
}

// With no font image nothing is drawn, so the cursor shows where each title started.
TEST_F(Palette, EachTitleStartsOneColourFurtherAndTheCycleWraps)
{
    make_rainbow_palette(40);
    // 241 titles for 240 colours: frame 239 moves the start back to 0 and frame 240 begins there
    // again.
    for (int frame = 0; frame <= 240; frame++) {
        // A cursor unrelated to the frame, so the check shows that the title sets it from
        // title_color_index and does not go on from where it was.
        morvat_palette_index = 17;
        draw_title_rainbow("Morvat Quob", 0, 0, 1);
        ASSERT_EQ(morvat_palette_index, frame % 240) << "frame " << frame;
        ASSERT_EQ(title_color_index, (frame + 1) % 240) << "frame " << frame;
    }
}

} // namespace
