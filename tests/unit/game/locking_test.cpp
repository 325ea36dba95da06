// Locking a block, clearing and compacting rows, scoring and the block cycle.
#include "game/game.h"
#include "rules_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using namespace rules_test;

// Block type 0 locks in cyan, type 1 in magenta and type 4 in yellow, and the expected playfields
// below rely on that. Red, blue, orange and green only mark cells of the stack.
constexpr int32_t cyan = 0x00FFFF, magenta = 0xFF00FF, red = 0xFF0000, blue = 0x0000FF, yellow = 0xFFFF00,
                  orange = 0xFF7F00, green = 0x00FF00;

// The rules work on global variables, which a fresh fixture object does not renew. Each test
// therefore starts from a reset, and a test that loops over cases and needs a clean state repeats
// the reset itself.
class Locking : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        rules_messages = 0;
    }
};

// Both ends of the gap are inclusive: (19, blue, 6, 9) leaves room for the four cells of a lying
// I, (y, green, 0, 0) for one cell of an upright one. The gap is not written, so cells already
// there stay.
void fill_row_except(int y, int32_t color, int skip_from, int skip_to)
{
    for (int x = 0; x < grid_width; x++) {
        if (x < skip_from || x > skip_to) {
            occupy(x, y, color);
        }
    }
}

// An I block standing upright (matrix column 2) with its top cell at (column, top).
void place_vertical_i(int column, int top)
{
    block_type = 0;
    spawn_block();
    // The spawn supplies colour, id and width; only the shape is replaced. Because the cells stand
    // in matrix column 2, column 0 of the playfield needs x = -2, which is allowed since the
    // matrix columns left of the wall are empty.
    std::memset(main_block.cells, 0, sizeof main_block.cells);
    for (int r = 0; r < max_block_width; r++) {
        main_block.cells[r * max_block_width + 2] = 1;
    }
    main_block.x = column - 2;
    main_block.y = top;
    // The cells were written directly, so the row masks derived from them must be rebuilt before
    // the rules use them. Changing only x and y, as the next helper does, needs no rebuild.
    rebuild_fast_form();
}

// A lying I block whose cells fill (6..9, 19).
void place_i_in_bottom_right()
{
    block_type = 0;
    spawn_block();
    main_block.x = 6;
    main_block.y = 18;
}

using playfield = std::array<int32_t, grid_width * grid_height>;

// Copies only the visible cells, since grid has capacity beyond them. Comparing whole arrays also
// catches a stray cell that a check of single positions would miss.
playfield current_playfield()
{
    playfield cells{};
    std::memcpy(cells.data(), grid, sizeof cells);
    return cells;
}

TEST_F(Locking, ScoresEveryRowOfThePointsTable)
{
    struct score_case {
        int lines, spin, back_to_back_before, points, back_to_back_after;
    };
    // A lock without a clear leaves the back-to-back count alone (2 stays 2). A clear with a spin,
    // or of four rows, raises it and pays the higher price if it was above 0: one row with a spin
    // pays 800 from 0 and 1200 from 1. Any other clear sets it to 0.
    const score_case cases[] = {
        {0, 1, 2, 0, 2},   {0, 0, 0, 0, 0},    {1, 1, 0, 800, 1},  {1, 1, 1, 1200, 2}, {1, 1, 3, 1200, 4},
        {1, 0, 0, 100, 0}, {1, 0, 2, 100, 0},  {2, 1, 0, 1200, 1}, {2, 1, 1, 1800, 2}, {2, 0, 0, 300, 0},
        {2, 0, 1, 300, 0}, {3, 1, 0, 1600, 1}, {3, 1, 2, 2400, 3}, {3, 0, 0, 500, 0},  {3, 0, 1, 500, 0},
        {4, 0, 0, 800, 1}, {4, 1, 0, 800, 1},  {4, 0, 1, 1200, 2}, {4, 1, 2, 1200, 3},
    };
    for (const score_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " rows, spin " << c.spin << ", back-to-back "
                                        << c.back_to_back_before);
        reset_game_state();
        rules_messages = 0;
        for (int y = grid_height - c.lines; y < grid_height; y++) {
            fill_row_except(y, green, 0, 0);
        }
        place_vertical_i(0, 16);
        last_move_spin = c.spin;
        back_to_back = c.back_to_back_before;
        // A starting score other than 0 shows that the points are added to it and do not replace
        // it.
        score = 1000;
        lock_block();
        EXPECT_EQ(score, 1000 + c.points);
        EXPECT_EQ(back_to_back, c.back_to_back_after);
        EXPECT_EQ(lines_cleared, c.lines);
        EXPECT_EQ(lines_cleared_total, c.lines);
        EXPECT_EQ(combo, c.lines > 0 ? 1 : 0);
        EXPECT_EQ(last_move_spin, c.spin) << "locking leaves the spin flag";
    }
}

TEST_F(Locking, ThreeSpinSinglesThenAPlainOne)
{
    struct step {
        int spin, points, back_to_back;
    };
    // The count before the lock decides the price, so the first spin pays 800 and the next two
    // 1200. The plain single pays 100 and ends the back-to-back run, yet the combo goes on to 4.
    const step steps[] = {{1, 800, 1}, {1, 1200, 2}, {1, 1200, 3}, {0, 100, 0}};
    int expected_combo = 0;
    for (const step& s : steps) {
        SCOPED_TRACE(testing::Message() << "combo " << expected_combo);
        fill_row_except(19, blue, 6, 9);
        place_i_in_bottom_right();
        last_move_spin = s.spin;
        const int32_t score_before = score;
        lock_block();
        EXPECT_EQ(score - score_before, s.points);
        EXPECT_EQ(back_to_back, s.back_to_back);
        EXPECT_EQ(combo, ++expected_combo);
        EXPECT_EQ(current_playfield(), playfield{}) << "the only row was cleared";
    }
}

TEST_F(Locking, ComboCountsClearingLocksAndTheLastClearIsNeverForgotten)
{
    struct step {
        int lines, combo, last, total;
    };
    // The counters carry over from step to step: the totals run 2, 2, 3, 6, 6, 6, 10, while a lock
    // without a clear sets the combo to 0 but keeps the size of the last clear.
    const step steps[] = {
        {2, 1, 2, 2}, {0, 0, 2, 2}, {1, 1, 1, 3}, {3, 2, 3, 6}, {0, 0, 3, 6}, {0, 0, 3, 6}, {4, 1, 4, 10},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(testing::Message() << "lock clearing " << s.lines);
        std::memset(grid, 0, sizeof grid);
        rebuild_fast_form();
        for (int y = grid_height - s.lines; y < grid_height; y++) {
            fill_row_except(y, orange, 0, 0);
        }
        place_vertical_i(0, 16);
        const int32_t score_before = score;
        const int32_t back_to_back_before = back_to_back;
        lock_block();
        EXPECT_EQ(lines_cleared, s.lines);
        EXPECT_EQ(combo, s.combo);
        EXPECT_EQ(lines_cleared_last, s.last);
        EXPECT_EQ(lines_cleared_total, s.total);
        if (s.lines == 0) {
            EXPECT_EQ(score, score_before);
            EXPECT_EQ(back_to_back, back_to_back_before);
        }
    }
}

// Rows 16 and 18 are full once the I lands in column 9 over rows 15 to 18; row 17 is not.
TEST_F(Locking, ClearingRows16And18DropsRow17ByOneAndTheRowsAboveByTwo)
{
    occupy(0, 19, red);
    occupy(1, 19, red);
    fill_row_except(18, blue, 9, 9);
    occupy(2, 17, yellow);
    occupy(3, 17, yellow);
    fill_row_except(16, orange, 9, 9);
    occupy(4, 15, green);
    occupy(5, 14, magenta);
    occupy(6, 14, magenta);
    place_vertical_i(9, 15);

    lock_block();

    playfield expected{};
    auto at = [&](int x, int y) -> int32_t& { return expected[x + y * grid_width]; };
    at(0, 19) = at(1, 19) = red;    // row 19 stays
    at(2, 18) = at(3, 18) = yellow; // row 17 moves to 18 ...
    at(9, 18) = cyan;               // ... with the I's cell in it
    at(4, 17) = green;              // row 15 drops by two
    at(9, 17) = cyan;
    at(5, 16) = at(6, 16) = magenta; // row 14 drops by two
    EXPECT_EQ(current_playfield(), expected);
    EXPECT_EQ(lines_cleared, 2);
    EXPECT_EQ(score, 300);
}

// Compaction runs at a lock only once some lock has cleared a row. A row left hanging over
// an empty row shows whether it ran.
TEST_F(Locking, CompactionFollowsEveryLockOnceARowWasCleared)
{
    for (int32_t last : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "lines_cleared_last " << last);
        reset_game_state();
        rules_messages = 0;
        // Setting the last clear by hand stands for an earlier lock that cleared rows. This lock
        // clears none itself, so any movement comes from the compaction alone.
        lines_cleared_last = last;
        occupy(0, 12, red);
        occupy(5, 18, blue);
        block_type = 4;
        spawn_block();
        main_block.x = 8; // O in (8..9, 0..1)
        lock_block();

        playfield expected{};
        auto at = [&](int x, int y) -> int32_t& { return expected[x + y * grid_width]; };
        if (last == 0) {
            at(0, 12) = red;
            at(5, 18) = blue;
            at(8, 0) = at(9, 0) = at(8, 1) = at(9, 1) = yellow;
        } else {
            at(5, 19) = blue; // the rows keep their order from top to bottom
            at(0, 18) = red;
            at(8, 16) = at(9, 16) = at(8, 17) = at(9, 17) = yellow;
        }
        EXPECT_EQ(current_playfield(), expected);
        EXPECT_EQ(lines_cleared_last, last);
    }
}

TEST_F(Locking, BlockSpawnedOntoTheStackLocksInPlaceOverItsCells)
{
    occupy(4, 1, red);
    occupy(3, 2, red);
    block_type = 1;
    spawn_block(); // T over (4,0) (3,1) (4,1) (5,1)
    // One step down would put the T on the red cells at (4,1) and (3,2), so it locks where it
    // spawned. No row has been cleared yet, so no compaction moves the cells, and the log gets a
    // single S for the failed move and the lock together.
    run_commands("S");

    EXPECT_EQ(grid[4 + 0 * grid_width], magenta);
    EXPECT_EQ(grid[3 + 1 * grid_width], magenta);
    EXPECT_EQ(grid[4 + 1 * grid_width], magenta) << "the block's colour overwrites the stack";
    EXPECT_EQ(grid[5 + 1 * grid_width], magenta);
    EXPECT_EQ(grid[3 + 2 * grid_width], red);
    EXPECT_EQ(main_block.id, 'Z');
    EXPECT_EQ(recorded_log(), "S");
}

TEST_F(Locking, NextBlockTypeFollowsTheCycleOrStays)
{
    struct cycle_case {
        int32_t type, count, next;
    };
    // Type 6 of 7 wraps to 0. With a count of 1 the type must stay as it is: the plain formula
    // would turn type 1 into (1 + 1) % 1 = 0.
    const cycle_case cases[] = {{0, 7, 1}, {3, 7, 4}, {6, 7, 0}, {0, 1, 0}, {1, 1, 1}};
    for (const cycle_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " of " << c.count);
        block_type = c.type;
        block_type_count = c.count;
        next_block_type();
        EXPECT_EQ(block_type, c.next);
    }
}

} // namespace

namespace {

// A replay long enough can drive the counters past 2^31: they wrap as 32-bit ints rather than
// overflow (the sanitizer build turns an overflow into a failure).
TEST_F(Locking, CountersAtTheirLimitWrapInsteadOfOverflowing)
{
    score = INT32_MAX - 50;
    lines_cleared_total = INT32_MAX;
    combo = INT32_MAX;
    back_to_back = INT32_MAX;
    last_move_spin = 1;
    fill_row_except(19, red, 6, 9);
    place_i_in_bottom_right();
    move_id = 'S';
    move_down();
    EXPECT_EQ(lines_cleared, 1);
    // One row with a spin and a positive back-to-back count pays 1200. INT32_MAX - 50 is 51 below
    // the wrap to INT32_MIN, which leaves 1200 - 51 above it. Written in this order, the expected
    // value does not overflow either.
    EXPECT_EQ(score, INT32_MIN + 1200 - 51);
    EXPECT_EQ(lines_cleared_total, INT32_MIN);
    EXPECT_EQ(combo, INT32_MIN);
    EXPECT_EQ(back_to_back, INT32_MIN);
}

} // namespace
