// The ten save slots: what a save keeps, what a load restores and what it leaves alone.
#include "game/game.h"
#include "rules_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace rules_test;

// Checks saving and loading against the global game state. The fixture resets that state before
// each test and turns messages off, so a test that checks printed text sets rules_messages itself.
// A test picks a slot through save_index, saves, and takes a game_with_log of that moment. Where
// play goes on before the load, restored() merges that copy with the current game to give the
// expected result, and differences() must then name no part.
class SaveSlots : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        rules_messages = 0;
    }
};

// What a load should bring back, worked out before the load: the saved values of the
// stored fields over the game as it is, and the log cut back to the saved count (its
// characters as they stand in memory now).
game_with_log restored(const game_with_log& now, const game_with_log& at_save)
{
    // Starting from the present game means that a field not overwritten below is expected to
    // survive the load. A field added to what a slot stores needs a line here too.
    game_with_log expected = now;
    const ::game_snapshot& saved = at_save.state;
    std::memcpy(expected.state.grid, saved.grid, sizeof saved.grid);
    expected.state.main_block = saved.main_block;
    expected.state.hold_block = saved.hold_block;
    expected.state.block_type = saved.block_type;
    expected.state.move_count = saved.move_count;
    expected.state.hold_used = saved.hold_used;
    expected.state.score = saved.score;
    expected.state.lines_cleared_total = saved.lines_cleared_total;
    expected.state.combo = saved.combo;
    expected.state.back_to_back = saved.back_to_back;
    expected.log.clear();
    // Read from the live log rather than from at_save.log, because a load brings back the count
    // and not the characters.
    for (int32_t i = 0; i < saved.move_count; i++) {
        expected.log += move_log_at(i);
    }
    return expected;
}

TEST_F(SaveSlots, LoadAfterTenCommandsRewindsTheGameAndTheLog)
{
    for (int x = 0; x <= 5; x++) {
        occupy(x, 19, 0x0000FF);
    }
    spawn_block(); // I
    run_commands("DA");
    // Lowered by hand, without a logged command, so that five S commands are enough to land and
    // lock the block.
    main_block.y = 15;
    save_index = 3;
    save_game_state();
    const game_with_log at_save = game_with_log::take();

    run_commands("WDDDSSSSSC"); // up, to the right, down, a lock clearing row 19, hold
    // The log checks below count on all ten commands being recorded, so the test stops here if one
    // was not.
    ASSERT_EQ(move_count, at_save.state.move_count + 10);
    ASSERT_EQ(score, 100);
    ASSERT_EQ(hold_used, 1);
    ASSERT_EQ(block_type, 2);

    // Has to be worked out before the load, which overwrites the fields that this takes from the
    // present game.
    const game_with_log expected = restored(game_with_log::take(), at_save);
    load_game_state();
    EXPECT_EQ(differences(expected, game_with_log::take()), "");

    run_commands("A");
    EXPECT_EQ(move_count, at_save.state.move_count + 1);
    EXPECT_EQ(recorded_log(), "DAA") << "the next command takes the place of the first of the ten";
    // The log in memory was "DA" followed by "WDDDSSSSSC". With the count back at 2, the new A
    // replaces the W at index 2, and index 3 still holds the first D of the ten.
    EXPECT_EQ(move_log_at(at_save.state.move_count + 1), 'D') << "the rest stays in memory, uncounted";

    run_commands("C");
    EXPECT_EQ(hold_block.id, 'I') << "the slot was saved before the first hold";
    EXPECT_EQ(main_block.id, 'T');
    EXPECT_EQ(block_type, 1);
}

TEST_F(SaveSlots, LoadingAnUnsavedSlotSaysSoAndChangesNothing)
{
    spawn_block();
    run_commands("DS");
    // One slot is filled, so the refusal below must depend on the selected slot and not on whether
    // anything was ever saved.
    save_index = 2;
    save_game_state();
    for (int32_t slot : {0, 7}) {
        SCOPED_TRACE(slot);
        rules_messages = 1;
        save_index = slot;
        // Taken after save_index and rules_messages are set, so only the load lies between the two
        // snapshots.
        const game_with_log before = game_with_log::take();
        testing::internal::CaptureStdout();
        load_game_state();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "State " + std::to_string(slot) + " has not be saved yet! Nothing to load!\n");
        EXPECT_EQ(differences(before, game_with_log::take()), "");
    }
}

TEST_F(SaveSlots, EveryStoredFieldRoundTripsAndTheRestIsLeftAsItIs)
{
    // The game to save: every stored field has a value of its own.
    block_type = 1;
    spawn_block();
    main_block.x = 5;
    main_block.y = 7;
    block_type = 0;
    spawn_block();
    hold_block = main_block;
    hold_block.x = 2;
    block_type = 4;
    spawn_block();
    run_commands("DAXZ");
    hold_used = 1;
    score = 4321;
    lines_cleared_total = 17;
    combo = 3;
    back_to_back = 2;
    occupy(0, 19, 0x00FF00);
    occupy(9, 0, 0xFF7F00);
    grid[4000] = 0x123456; // the slot holds all 4096 cells
    save_index = 5;
    rules_messages = 1;
    testing::internal::CaptureStdout();
    save_game_state();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "State 5 saved\n");
    const game_with_log at_save = game_with_log::take();

    // Change everything, stored or not.
    block_type = 6;
    spawn_block();
    hold_block = block{};
    run_commands("DAW");
    hold_used = 0;
    score = 9;
    lines_cleared_total = 1;
    combo = 0;
    back_to_back = 0;
    // Clears the whole array, including cell 4000, so that only the load can bring that value
    // back.
    std::memset(grid, 0, sizeof grid);
    occupy(4, 10, 0xFF0000);
    // From here on come fields that a load must leave alone. They are given new values so that a
    // load which wrongly restored them would show up.
    last_move_spin = 0; // 1 at the save
    last_move_fail = 1;
    lines_cleared = 2;
    lines_cleared_last = 3;
    block_type_count = 1;
    temp_block = block{};
    temp_block.id = 'J';
    rebuild_fast_form();
    // Set after the last run_commands, since each replayed command writes move_id.
    move_id = 'e';
    const game_with_log before_load = game_with_log::take();
    const game_with_log expected = restored(before_load, at_save);

    testing::internal::CaptureStdout();
    load_game_state();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "State 5 loaded\n");
    EXPECT_EQ(differences(expected, game_with_log::take()), "");
    EXPECT_EQ(block_type_count, 1);
    // The index equal to the saved count is the first character past the restored log. It comes
    // from the "DAW" played after the save and must still be in memory.
    EXPECT_EQ(move_log_at(at_save.state.move_count), before_load.log[at_save.state.move_count]);
}

TEST_F(SaveSlots, SaveThenLoadWithNothingBetweenLeavesTheGame)
{
    spawn_block();
    run_commands("XDSC");
    rules_messages = 1;
    save_index = 4;
    const game_with_log before = game_with_log::take();
    testing::internal::CaptureStdout();
    save_game_state();
    load_game_state();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "State 4 saved\nState 4 loaded\n");
    EXPECT_EQ(differences(before, game_with_log::take()), "");
}

TEST_F(SaveSlots, SlotsAreIndependentAndLoadAnyNumberOfTimes)
{
    spawn_block();
    run_commands("DD");
    score = 100;
    save_index = 1;
    save_game_state();
    const game_with_log first = game_with_log::take();
    // A raw copy of the slot's bytes shows whether saving to slot 2 touches any part of slot 1.
    std::vector<unsigned char> slot_1(sizeof(save_slot));
    std::memcpy(slot_1.data(), &save_slots[1], sizeof(save_slot));

    // More than enough S commands to lock the first block, so the two slots differ in stack and
    // block as well as in score and log length.
    run_commands(std::string(25, 'S'));
    score = 200;
    save_index = 2;
    save_game_state();
    const game_with_log second = game_with_log::take();
    EXPECT_EQ(std::memcmp(slot_1.data(), &save_slots[1], sizeof(save_slot)), 0);

    // Covers going back, going forward to the longer log, going back again, and loading the same
    // slot twice in a row.
    for (int32_t slot : {1, 2, 1, 1}) {
        SCOPED_TRACE(slot);
        save_index = slot;
        const game_with_log expected = restored(game_with_log::take(), slot == 1 ? first : second);
        load_game_state();
        EXPECT_EQ(differences(expected, game_with_log::take()), "");
    }
}

} // namespace
