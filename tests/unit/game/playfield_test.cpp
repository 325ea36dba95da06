// The playfield and the blocks: spawn positions, the edges, and collision recording.
#include "game/game.h"
#include "rules_test_support.h"

#include <gtest/gtest.h>

namespace {

using rules_test::cell_set;
using rules_test::occupied_cells;

// The rule variables are globals shared by all tests in the program, so each test begins with a
// reset and with messages switched to 0.
class Playfield : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        rules_messages = 0;
    }
};

// Here cells are playfield positions (x, y), which ties the shape and the spawn column together in
// one comparison.
struct spawn_case {
    int type;
    char id;
    int color;
    cell_set cells;
};

TEST_F(Playfield, EveryTypeSpawnsOnItsCellsWithItsLetterAndColour)
{
    const spawn_case cases[] = {
        {0, 'I', 0x00FFFF, {{3, 1}, {4, 1}, {5, 1}, {6, 1}}}, {1, 'T', 0xFF00FF, {{4, 0}, {3, 1}, {4, 1}, {5, 1}}},
        {2, 'Z', 0xFF0000, {{3, 0}, {4, 0}, {4, 1}, {5, 1}}}, {3, 'J', 0x0000FF, {{3, 0}, {3, 1}, {4, 1}, {5, 1}}},
        {4, 'O', 0xFFFF00, {{4, 0}, {5, 0}, {4, 1}, {5, 1}}}, {5, 'L', 0xFF7F00, {{5, 0}, {3, 1}, {4, 1}, {5, 1}}},
        {6, 'S', 0x00FF00, {{4, 0}, {5, 0}, {3, 1}, {4, 1}}},
    };
    for (const spawn_case& expected : cases) {
        SCOPED_TRACE(expected.id);
        // No reset is needed between the cases, since spawn_block() replaces the active block and
        // leaves the grid alone.
        block_type = expected.type;
        spawn_block();
        EXPECT_EQ(main_block.id, expected.id);
        EXPECT_EQ(main_block.color, expected.color);
        EXPECT_EQ(occupied_cells(main_block), expected.cells);
        EXPECT_EQ(main_block.spawn_x, main_block.x);
        EXPECT_EQ(main_block.spawn_y, 0);
        EXPECT_EQ(main_block.y, 0);
    }
}

TEST_F(Playfield, SpawningOntoTheStackOverlapsAndTouchesNothingElse)
{
    grid[4 + 1 * grid_width] = 0xFF00FF;
    rebuild_fast_form();
    spawn_block();
    EXPECT_EQ(grid[4 + 1 * grid_width], 0xFF00FF);
    EXPECT_EQ(move_count, 0);
    EXPECT_EQ(block_collides(), 1);
}

TEST_F(Playfield, OutsideThePlayfieldCountsAsOccupied)
{
    // Outside, the answer is 1; inside, it is the stored colour or 0. Callers can therefore only
    // test for non-zero, not compare with 1.
    EXPECT_EQ(grid_cell(-1, 0), 1);
    EXPECT_EQ(grid_cell(10, 0), 1);
    EXPECT_EQ(grid_cell(0, -1), 1);
    EXPECT_EQ(grid_cell(0, 20), 1);
    EXPECT_EQ(grid_cell(0, 0), 0);
    EXPECT_EQ(grid_cell(9, 19), 0);
    grid[9 + 19 * grid_width] = 0xFF00FF;
    EXPECT_EQ(grid_cell(9, 19), 0xFF00FF);
}

TEST_F(Playfield, OnlyOccupiedMatrixCellsAreTested)
{
    struct position_case {
        int type, x, y, blocked;
    };
    // The pairs lie one step apart around a limit: the T at x = 7 ends in column 9 and is free, at
    // x = 8 it needs column 10 and is blocked.
    const position_case cases[] = {
        {0, 3, -1, 0},                // I's empty row 0 lies above the field
        {0, 3, -2, 1}, {1, 7, 0, 0},  // T's empty column 3 lies at x = 10
        {1, 8, 0, 1},  {1, 0, 18, 0}, // T's empty rows 2 and 3 lie below the field
        {1, 0, 19, 1}, {1, -1, 0, 1},
    };
    for (const position_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.x << "," << c.y);
        block_type = c.type;
        spawn_block();
        main_block.x = c.x;
        main_block.y = c.y;
        EXPECT_EQ(block_collides(), c.blocked);
    }
}

TEST_F(Playfield, AFreePositionRecordsTheCommandOnceABlockedOneNothing)
{
    spawn_block();
    // block_collides() does more than answer: with a command in move_id, a free result also writes
    // that command to the log.
    move_id = 'D';
    EXPECT_EQ(block_collides(), 0);
    ASSERT_EQ(move_count, 1);
    EXPECT_EQ(move_log[0], 'D');

    // The cell (5,1) lies under the spawned I, so the same position that was free above is now
    // blocked.
    grid[5 + 1 * grid_width] = 0x00FF00;
    rebuild_fast_form();
    move_id = 'A';
    EXPECT_EQ(block_collides(), 1);
    EXPECT_EQ(move_count, 1);
    EXPECT_EQ(move_log[1], 0);
}

TEST_F(Playfield, ResetPutsEveryRuleVariableBack)
{
    spawn_block();
    grid[0] = 1;
    // Every variable gets a value that differs from its reset value, otherwise a variable that
    // reset_game_state() forgot would pass unnoticed.
    score = lines_cleared_total = combo = back_to_back = hold_used = 5;
    block_type = 3;
    block_type_count = 1;
    move_id = 'S';
    record_move('S');
    save_index = 4;
    save_game_state();
    reset_game_state();
    EXPECT_EQ(grid[0], 0);
    EXPECT_EQ(main_block.id, 0);
    EXPECT_EQ(score + lines_cleared_total + combo + back_to_back + hold_used, 0);
    EXPECT_EQ(block_type, 0);
    EXPECT_EQ(block_type_count, 7);
    EXPECT_EQ(move_count, 0);
    EXPECT_EQ(move_log[0], 0);
    EXPECT_EQ(move_id, 0);
    EXPECT_EQ(save_index, 0);
    // The reset must empty the save slots too, or a load in a new game could bring back the old
    // one.
    EXPECT_EQ(save_slots[4].saved, 0);
}

} // namespace
