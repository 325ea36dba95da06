// Moving, turning and holding the active block, and what each command records.
#include "game/game.h"
#include "rules_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace rules_test;

// Cell sets from matrix_cells() hold (row, column) pairs inside the block's own matrix, not (x, y)
// on the playfield: {0, 1} here is the point in row 0, column 1, with the flat side in row 1 below
// it.
const cell_set t_point_up = {{0, 1}, {1, 0}, {1, 1}, {1, 2}};
const cell_set t_point_right = {{0, 1}, {1, 1}, {1, 2}, {2, 1}};
const cell_set t_point_left = {{0, 1}, {1, 0}, {1, 1}, {2, 1}};

// The rules work on global game state, so SetUp() resets it before each test. Tests that loop over
// a table have to reset again themselves, or one case would start from the field and log of the
// case before.
class Movement : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        rules_messages = 0;
    }

    static void spawn_type(int32_t type)
    {
        // The type has to be set first, because spawn_block() takes the block to build from
        // block_type.
        block_type = type;
        spawn_block();
    }
};

TEST_F(Movement, ShiftsGoOneCellAndAreRecordedOnlyWhenFree)
{
    struct shift_case {
        int type, x, y;
        char command;
        int end_x, end_y;
        bool moves;
    };
    // The limits follow from the occupied cells, not from the matrix. A T fills matrix columns 0
    // to 2, so at x = 7 it reaches column 9 and D is blocked, while from x = 6 the same D succeeds
    // and ends at 7.
    const shift_case cases[] = {
        {1, 3, 0, 'W', 3, 0, false},                                // the T's point is in row 0
        {1, 3, 5, 'W', 3, 4, true},    {0, 3, 0, 'W', 3, -1, true}, // the I's empty matrix row 0 may leave the field
        {0, 3, -1, 'W', 3, -1, false}, {1, 0, 5, 'A', 0, 5, false}, // a cell in column 0
        {1, 1, 5, 'A', 0, 5, true},    {1, 7, 5, 'D', 7, 5, false}, // a cell in column 9
        {1, 6, 5, 'D', 7, 5, true},    {1, 3, 17, 'S', 3, 18, true},
    };
    for (const shift_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.x << "," << c.y << " " << c.command);
        reset_game_state();
        rules_messages = 0;
        spawn_type(c.type);
        // Placing the block by hand bypasses the commands, so the log is still empty and can be
        // compared with the single command under test.
        main_block.x = c.x;
        main_block.y = c.y;
        const block before = main_block;
        // The flag starts at 1 so that a shift which clears it can be told from a blocked one
        // which leaves it alone.
        last_move_spin = 1;
        run_commands(std::string(1, c.command));
        EXPECT_EQ(main_block.x, c.end_x);
        EXPECT_EQ(main_block.y, c.end_y);
        EXPECT_EQ(matrix_cells(main_block), matrix_cells(before));
        EXPECT_EQ(recorded_log(), c.moves ? std::string(1, c.command) : "");
        if (c.command != 'S') {
            EXPECT_EQ(last_move_fail, c.moves ? 0 : 1);
            EXPECT_EQ(last_move_spin, c.moves ? 0 : 1) << "a successful shift clears the spin flag";
        } else {
            EXPECT_EQ(last_move_spin, 1) << "a move down leaves the spin flag";
        }
        if (!c.moves) {
            EXPECT_TRUE(same_block(main_block, before));
        }
    }
}

TEST_F(Movement, BlockedMoveDownLocksSpawnsTheNextTypeAndRecordsOneS)
{
    spawn_type(0);
    run_commands(std::string(18, 'S'));
    ASSERT_EQ(main_block.y, 18);
    ASSERT_EQ(move_count, 18);

    run_commands("S");
    for (int x = 0; x < grid_width; x++) {
        EXPECT_EQ(grid[x + 19 * grid_width], x >= 3 && x <= 6 ? 0x00FFFF : 0) << "column " << x;
    }
    EXPECT_EQ(block_type, 1);
    EXPECT_EQ(main_block.id, 'T');
    EXPECT_EQ(main_block.x, 3);
    EXPECT_EQ(main_block.y, 0);
    // Locking and spawning add nothing of their own to the log: 18 free moves and the locking one
    // give exactly 19 letters.
    EXPECT_EQ(recorded_log(), std::string(19, 'S'));
    EXPECT_EQ(last_move_fail, 0) << "the blocked test said 1; the move down ends with 0";
}

// A T pointing left at (3,0) turned clockwise needs (5,1); with that taken the kick tries
// (2,1) and then (2,2). Pointing right and turned counter-clockwise it needs (3,1) and
// kicks to (4,1), then (4,2).
TEST_F(Movement, TTurnBlockedInPlaceKicksAsideAndDownRecordedOnce)
{
    // The setup turn brings the T into the sideways position, and taken lists the (x, y) cells to
    // fill before the turn under test. When turns is false, the end position is the place where
    // the block already was.
    struct kick_case {
        const char* name;
        const char* setup_turn;
        std::vector<std::pair<int, int>> taken;
        const char* turn;
        int end_x, end_y;
        bool turns;
    };
    // Each added cell blocks one more try. An upright T at (2,1) covers (3,1), (2,2), (3,2) and
    // (4,2), so filling (2,2) rules out the first kick. At (2,2) it covers (3,2), (2,3), (3,3) and
    // (4,3), so (3,3) rules out the second.
    const kick_case cases[] = {
        {"clockwise, first kick", "Z", {{5, 1}}, "X", 2, 1, true},
        {"clockwise, second kick", "Z", {{5, 1}, {2, 2}}, "X", 2, 2, true},
        {"clockwise, every try blocked", "Z", {{5, 1}, {2, 2}, {3, 3}}, "X", 3, 0, false},
        {"counter-clockwise, first kick", "X", {{3, 1}}, "Z", 4, 1, true},
        {"counter-clockwise, second kick", "X", {{3, 1}, {6, 2}}, "Z", 4, 2, true},
        {"counter-clockwise, every try blocked", "X", {{3, 1}, {6, 2}, {5, 3}}, "Z", 3, 0, false},
    };
    for (const kick_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_game_state();
        spawn_type(1);
        run_commands(c.setup_turn);
        const block before = main_block;
        // The cells are filled only after the setup turn, because the freshly spawned upright T
        // itself covers (3,1) and (5,1). The sideways T has left the one that the turn back will
        // need.
        for (auto [x, y] : c.taken) {
            occupy(x, y);
        }
        // The setup turn has already set the flag, so it is put back to 0. Otherwise a failed turn
        // could not be told from a successful one by the flag.
        last_move_spin = 0;
        testing::internal::CaptureStdout();
        run_commands(c.turn);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a T prints nothing";
        if (c.turns) {
            EXPECT_EQ(main_block.x, c.end_x);
            EXPECT_EQ(main_block.y, c.end_y);
            EXPECT_EQ(matrix_cells(main_block), t_point_up);
            // Testing several positions for one turn must still leave one letter in the log, or a
            // replay would turn the block more often than the player did.
            EXPECT_EQ(recorded_log(), std::string(c.setup_turn) + c.turn);
            EXPECT_EQ(last_move_spin, 1);
        } else {
            EXPECT_TRUE(same_block(main_block, before));
            EXPECT_EQ(recorded_log(), c.setup_turn);
            EXPECT_EQ(last_move_spin, 0);
            EXPECT_EQ(last_move_fail, 1);
        }
    }
}

TEST_F(Movement, UprightTOnTheFloorCannotTurnUntilMovedUp)
{
    spawn_type(1);
    run_commands(std::string(18, 'S'));
    ASSERT_EQ(main_block.y, 18);
    // At y = 18 the upright T fills rows 18 and 19. Either turn needs a third matrix row, which
    // would be row 20, and the kicks go further down still, so neither command can succeed.
    const block on_floor = main_block;

    testing::internal::CaptureStdout();
    run_commands("XZ");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(same_block(main_block, on_floor));
    EXPECT_EQ(move_count, 18);

    // One row higher the turned T fits exactly into rows 17 to 19, so the same X that failed on
    // the floor now turns in place.
    run_commands("WX");
    EXPECT_EQ(main_block.y, 17);
    EXPECT_EQ(matrix_cells(main_block), t_point_right);
    EXPECT_EQ(recorded_log(), std::string(18, 'S') + "WX");
}

TEST_F(Movement, VerticalIAtTheLeftEdgeCannotTurnBack)
{
    rules_messages = 1;
    spawn_type(0);
    run_commands("XAAAAAA"); // the sixth move left is blocked
    ASSERT_EQ(matrix_cells(main_block), (cell_set{{0, 2}, {1, 2}, {2, 2}, {3, 2}}));
    ASSERT_EQ(main_block.x, -2);
    ASSERT_EQ(recorded_log(), "XAAAAA");
    const block vertical = main_block;

    for (const char* turn : {"X", "Z"}) {
        SCOPED_TRACE(turn);
        testing::internal::CaptureStdout();
        run_commands(turn);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Block is not T. No action will be taken.");
        EXPECT_TRUE(same_block(main_block, vertical));
        EXPECT_EQ(recorded_log(), "XAAAAA");
        EXPECT_EQ(last_move_spin, 0);
    }
}

TEST_F(Movement, OTurnKeepsItsCellsSetsTheSpinFlagAndIsRecorded)
{
    rules_messages = 1;
    spawn_type(4);
    // occupied_cells() gives playfield positions, so this comparison would notice a shifted O as
    // well as a changed shape.
    const cell_set cells = occupied_cells(main_block);
    run_commands("XZ");
    EXPECT_EQ(occupied_cells(main_block), cells);
    EXPECT_EQ(last_move_spin, 1);
    EXPECT_EQ(recorded_log(), "XZ");

    // An O spawned onto the stack cannot turn in place, and only the T kicks.
    reset_game_state();
    // The spawned O covers columns 4 and 5 in rows 0 and 1, so it overlaps (5,1) from the start
    // and the turn in place finds that cell taken.
    occupy(5, 1);
    spawn_type(4);
    testing::internal::CaptureStdout();
    run_commands("X");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Block is not T. No action will be taken.");
    EXPECT_EQ(move_count, 0);
    EXPECT_EQ(last_move_spin, 0);
}

TEST_F(Movement, OneTurnGivesTheExpectedShape)
{
    struct turn_case {
        int type;
        const char* turn;
        cell_set cells;
    };
    const turn_case cases[] = {
        {1, "X", t_point_right},
        {1, "Z", t_point_left},
        {0, "X", {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
        {0, "Z", {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {2, "X", {{0, 2}, {1, 1}, {1, 2}, {2, 1}}},
        {6, "Z", {{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
    };
    for (const turn_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " " << c.turn);
        reset_game_state();
        spawn_type(c.type);
        run_commands(c.turn);
        EXPECT_EQ(matrix_cells(main_block), c.cells);
        EXPECT_EQ(main_block.x, 3);
        EXPECT_EQ(main_block.y, 0);
    }
}

TEST_F(Movement, FourTurnsBringEveryBlockBack)
{
    for (int type = 0; type < block_type_total; type++) {
        for (const char* turns : {"XXXX", "ZZZZ"}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " " << turns);
            reset_game_state();
            spawn_type(type);
            main_block.y = 5;
            // The whole block is compared, so a position that drifted during the four turns fails
            // as surely as a wrong matrix.
            const block start = main_block;
            run_commands(turns);
            EXPECT_TRUE(same_block(main_block, start));
            EXPECT_EQ(recorded_log(), turns);
        }
    }
}

// An O dropped at x = 4 into rows 18 and 19, full but for columns 4 and 5, clears two rows:
// 1200 points when the lock counts as a spin, 300 when it does not.
TEST_F(Movement, TheLastSuccessfulMoveOrTurnDecidesTheSpin)
{
    struct spin_case {
        const char* name;
        std::string commands;
        int points;
    };
    // The O needs 18 moves from row 0 to rest in rows 18 and 19, and the last S locks it. The two
    // parts are written apart because one case puts a command between them.
    const std::string drop = std::string(18, 'S') + "S";
    // Blocked moves and holds keep the flag of the turn, while successful shifts clear it. The A
    // before the lock is blocked by the filled column 3, and the W right after spawning by the top
    // edge.
    const spin_case cases[] = {
        {"turn, lock", "X" + drop, 1200},
        {"turn, blocked move left, lock", "X" + std::string(18, 'S') + "AS", 1200},
        {"turn, blocked move up, lock", "XW" + drop, 1200},
        {"turn, moves left and right, lock", "XAD" + drop, 300},
        {"turn, move down then up, lock", "XSW" + drop, 300},
        {"turn, hold twice, lock", "XCC" + drop, 1200},
    };
    for (const spin_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_game_state();
        rules_messages = 0;
        for (int x = 0; x < grid_width; x++) {
            if (x != 4 && x != 5) {
                occupy(x, 18, 0x0000FF);
                occupy(x, 19, 0x0000FF);
            }
        }
        spawn_type(4);
        run_commands(c.commands);
        EXPECT_EQ(lines_cleared, 2);
        EXPECT_EQ(score, c.points);
    }
}

TEST_F(Movement, MoveDownHoldAndFailedCommandsLeaveTheSpinFlag)
{
    // Both starting values are needed: with 0 alone a command that clears the flag would go
    // unnoticed, with 1 alone one that sets it.
    for (int32_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        reset_game_state();
        rules_messages = 0;
        spawn_type(1);
        last_move_spin = flag;
        run_commands("W"); // blocked at the top
        run_commands("SCCS");
        // The T returns from hold at y = 0 and the S after it leaves it at 1. Of these 30 moves,
        // 17 reach the floor, the next locks, and the other 12 move the following block, so the
        // flag is also carried across a lock and a spawn.
        run_commands(std::string(30, 'S')); // down to the floor and a lock
        EXPECT_EQ(last_move_spin, flag);
    }
}

TEST_F(Movement, HoldCyclesIAndTAndTheHeldBlockReturnsToItsSpawnPlace)
{
    spawn_type(0);
    run_commands("XDS"); // vertical I, one column right, one row down
    const block first_i = main_block;

    run_commands("C");
    EXPECT_TRUE(same_block(hold_block, first_i)) << "held whole, with rotation and position";
    EXPECT_EQ(hold_used, 1);
    EXPECT_EQ(block_type, 1);
    EXPECT_EQ(main_block.id, 'T');
    EXPECT_EQ(main_block.x, 3);
    EXPECT_EQ(main_block.y, 0);

    run_commands("SS");
    const block moved_t = main_block;
    run_commands("C");
    EXPECT_TRUE(same_block(hold_block, moved_t));
    EXPECT_EQ(main_block.id, 'I');
    EXPECT_EQ(main_block.x, 3);
    EXPECT_EQ(main_block.y, 0);
    EXPECT_EQ(matrix_cells(main_block), matrix_cells(first_i));
    EXPECT_EQ(block_type, 1) << "an exchange does not change the type";

    run_commands(std::string(16, 'S')); // the vertical I reaches the floor
    ASSERT_EQ(main_block.id, 'I');
    ASSERT_EQ(main_block.y, 16);
    run_commands("S");
    EXPECT_EQ(main_block.id, 'Z');
    EXPECT_EQ(block_type, 2);
    EXPECT_EQ(recorded_log(), "XDSCSSC" + std::string(17, 'S'));
}

TEST_F(Movement, BlockTakenOutOfHoldOverlapsTheStackAndLocksThere)
{
    spawn_type(0);
    run_commands("C");
    occupy(4, 1, 0x00FF00);
    occupy(4, 2, 0x00FF00);
    run_commands("C");
    ASSERT_EQ(main_block.id, 'I');
    EXPECT_EQ(move_count, 2);

    run_commands("S");
    // The lock writes the I's colour over the taken cell too, so column 4 changes from 0x00FF00 to
    // 0x00FFFF while the cell below keeps its colour.
    for (int x = 3; x <= 6; x++) {
        EXPECT_EQ(grid[x + 1 * grid_width], 0x00FFFF) << "column " << x;
    }
    EXPECT_EQ(grid[4 + 2 * grid_width], 0x00FF00);
    EXPECT_EQ(main_block.id, 'Z');
    EXPECT_EQ(recorded_log(), "CCS");
}

TEST_F(Movement, SingleTypeModesKeepTheirTypeThroughHoldAndLocks)
{
    struct mode_case {
        int32_t type;
        char id;
    };
    for (const mode_case& mode : {mode_case{0, 'I'}, mode_case{1, 'T'}}) {
        SCOPED_TRACE(mode.id);
        reset_game_state();
        rules_messages = 0;
        // With a count of one, the next type has to be the current one, whichever number it has.
        block_type_count = 1;
        spawn_type(mode.type);

        run_commands("C");
        EXPECT_EQ(hold_block.id, mode.id);
        EXPECT_EQ(main_block.id, mode.id) << "the first hold spawns the same type";
        EXPECT_EQ(block_type, mode.type);

        int locks = 0;
        for (int i = 0; i < 150; i++) {
            const int32_t count_before = move_count;
            const int32_t y_before = main_block.y;
            run_commands("S");
            ASSERT_EQ(move_count, count_before + 1);
            // A free move adds one to y, whereas a lock leaves a new block at y = 0. Any other y
            // than the next row therefore counts as a lock.
            if (main_block.y != y_before + 1) {
                locks++;
            }
            ASSERT_EQ(main_block.id, mode.id);
            ASSERT_EQ(block_type, mode.type);
        }
        EXPECT_GE(locks, 8);
    }
}

} // namespace

namespace {

// The page's drop button presses S rows_free_below() + 1 times: exactly the last of them locks.
TEST_F(Movement, RowsFreeBelowAreTheMovesDownBeforeTheLockingOne)
{
    struct drop_case {
        int type, x, y;
        std::vector<std::pair<int, int>> stack;
        int rows;
    };
    // For the cell at (4,10), the point's column decides: the T's flat side may come down to row
    // 9, which is y = 8, so eight moves are free.
    const drop_case cases[] = {
        {1, 3, 0, {}, 18},                 // a T on an empty field: its flat side ends on row 19
        {0, 3, -1, {}, 19},                // the I's cells are its matrix row 1
        {1, 3, 0, {{4, 10}}, 8},           // a cell under its point
        {1, 3, 0, {{3, 2}}, 0},            // resting already: the next S locks
        {4, 7, 16, {{0, 19}, {9, 19}}, 2}, // an O beside the stack, not over it
    };
    for (const drop_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.x << "," << c.y);
        reset_game_state();
        spawn_type(c.type);
        for (const auto& [x, y] : c.stack) {
            occupy(x, y);
        }
        main_block.x = c.x;
        main_block.y = c.y;
        const block before = main_block;
        ASSERT_EQ(rows_free_below(), c.rows);
        EXPECT_TRUE(same_block(main_block, before)); // it only looks
        // The predicted moves must all be free, and the one after them must lock. Checking the
        // count on both sides catches a result that is one too small as well as one too large.
        run_commands(std::string(static_cast<size_t>(c.rows), 'S'));
        EXPECT_EQ(blocks_locked, 0);
        run_commands("S");
        EXPECT_EQ(blocks_locked, 1);
    }
}

} // namespace
