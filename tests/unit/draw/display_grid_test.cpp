// The playfield as drawn: the grid with the active block stamped in, and what happens where
// the block overlaps the stack.
#include "draw/draw.h"
#include "game/game.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DisplayGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        reset_drawing_state();
    }

    static std::string build_and_capture()
    {
        testing::internal::CaptureStdout();
        build_display_grid();
        return testing::internal::GetCapturedStdout();
    }

    static int32_t shown(int32_t x, int32_t y) { return display_grid[x + y * grid_width]; }
};

constexpr int32_t stack_colour = 0x123456;

TEST_F(DisplayGrid, StampsTheBlockOnACopyOfTheGrid)
{
    spawn_block(); // the I block lying in row 1, columns 3 to 6
    grid[0 + 19 * grid_width] = stack_colour;
    grid[500] = 0x0000AA; // beyond the playfield: copied too, never drawn
    EXPECT_EQ(build_and_capture(), "");
    for (int32_t x = 0; x < grid_width; x++) {
        EXPECT_EQ(shown(x, 1), x >= 3 && x <= 6 ? 0x00FFFF : 0) << x;
    }
    EXPECT_EQ(shown(0, 19), stack_colour);
    EXPECT_EQ(display_grid[500], 0x0000AA);
    EXPECT_EQ(grid[3 + 1 * grid_width], 0) << "the grid itself is left alone";
}

// The T block (row 0: column 4; row 1: columns 3 to 5) spawned onto a stack. A clash keeps
// the stack's colour, skips the rest of that matrix row, prints one message per clashing row,
// and the next row is stamped again.
TEST_F(DisplayGrid, OverlapKeepsTheStackAndSkipsTheRestOfThatRowWithOneMessageEach)
{
    block_type = 1;
    spawn_block();
    ASSERT_EQ(main_block.x, 3);
    struct overlap_case {
        const char* name;
        int32_t stack_x, stack_y;
        int32_t row1_expected[3]; // columns 3, 4, 5 of row 1
        int32_t row0_column4;
    };
    const int32_t t = 0xFF00FF;
    const overlap_case cases[] = {
        {"clash at the row's first cell", 3, 1, {stack_colour, 0, 0}, t},
        {"clash in the middle", 4, 1, {t, stack_colour, 0}, t},
        {"clash at the last cell", 5, 1, {t, t, stack_colour}, t},
        {"clash in the top row only", 4, 0, {t, t, t}, stack_colour},
    };
    for (const overlap_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(std::begin(grid), std::end(grid), 0);
        grid[c.stack_x + c.stack_y * grid_width] = stack_colour;
        const std::string said = build_and_capture();
        EXPECT_EQ(said, "Error: Block in Way\n");
        EXPECT_EQ(shown(3, 1), c.row1_expected[0]);
        EXPECT_EQ(shown(4, 1), c.row1_expected[1]);
        EXPECT_EQ(shown(5, 1), c.row1_expected[2]);
        EXPECT_EQ(shown(4, 0), c.row0_column4);
    }

    // Both rows clash: two messages, every frame the overlap lasts.
    std::fill(std::begin(grid), std::end(grid), 0);
    grid[4] = stack_colour;
    grid[3 + grid_width] = stack_colour;
    EXPECT_EQ(build_and_capture(), "Error: Block in Way\nError: Block in Way\n");
    EXPECT_EQ(build_and_capture(), "Error: Block in Way\nError: Block in Way\n");
}

} // namespace
