// Long pseudo-random games: after every command the game must be in a sound state and the
// command must have done what it may do; a recorded game replayed from its log must come
// out identical. The generator and its seeds are fixed, so every run plays the same games.
#include "game/game.h"
#include "input/input.h"
#include "rules_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>

namespace {

using namespace rules_test;

// The name is handed to apply_block_option(), while type and count are what the checks expect of
// it, so the option and the rules are tested against separate figures.
struct game_mode {
    const char* name;
    int32_t type, count;
    char only_id; // the one letter of a single-type mode, 0 in the default cycle
};

const game_mode modes[] = {
    {"default", 0, 7, 0},
    {"-tgirl", 1, 1, 'T'},
    {"-longboi", 0, 1, 'I'},
};

// The grid array has room for more than the playfield; the cells from this index up to
// grid_capacity must stay 0.
constexpr int playfield_cell_count = grid_width * grid_height;
constexpr int32_t block_colors[] = {0x00FFFF, 0xFF00FF, 0xFF0000, 0x0000FF, 0xFFFF00, 0xFF7F00, 0x00FF00};
// Indexed by block_type, so the order has to match the game's type numbers: 0 is I, 1 is T, and 6
// is S.
constexpr char type_letters[] = "ITZJOLS";

// The game as a command may change it; cheap enough to take after every command.
using game_state = game_snapshot;

game_state take_state()
{
    return take_game_snapshot();
}

void start_game(const game_mode& mode)
{
    // The reset has to come before the option, because it puts block_type and block_type_count
    // back to the default cycle. The spawn comes last, as it uses the type that the option has
    // chosen.
    reset_game_state();
    rules_messages = 0;
    apply_block_option(mode.name);
    spawn_block();
}

// A second collision test, written apart from the game's own and working on a snapshot. It records
// nothing and can be asked about the state before a command. The bounds are tested before the
// index is formed, so a cell outside never reads the field.
bool free_at(const block& b, int dx, int dy, const playfield_cells& field)
{
    for (auto [x, y] : occupied_cells(b)) {
        x += dx;
        y += dy;
        if (x < 0 || x >= grid_width || y < 0 || y >= grid_height || field[x + y * grid_width] != 0) {
            return false;
        }
    }
    return true;
}

// The block is taken by value, so the snapshot it comes from stays as it was.
block shifted(block b, int dx, int dy)
{
    b.x += dx;
    b.y += dy;
    return b;
}

int occupied_count(const playfield_cells& field)
{
    int count = 0;
    for (int32_t cell : field) {
        count += cell != 0;
    }
    return count;
}

int32_t next_type(int32_t type, const game_mode& mode)
{
    // A single-type mode needs its own branch: for the T, (1 + 1) % 1 would give 0 and turn the T
    // into an I. In the default cycle 6 goes back to 0.
    return mode.count == 1 ? type : (type + 1) % mode.count;
}

// The centring rounds down: a block 3 wide in a field of 10 spawns at x = 7 / 2 = 3, one 2 wide at
// x = 4.
bool is_fresh_spawn(const block& b, int32_t type)
{
    return b.id == type_letters[type] && b.x == b.spawn_x && b.y == 0 && b.spawn_y == 0 &&
           b.x == (grid_width - b.width) / 2;
}

// Problems with the state after one command, "" when there are none.
std::string check_command(char command, const game_mode& mode, const game_state& before, const game_state& after)
{
    std::ostringstream problems;
    // Problems are collected instead of stopping at the first, so one failing step reports
    // everything that is wrong with it.
    auto expect = [&](bool ok, const char* what) {
        if (!ok) {
            problems << what << "; ";
        }
    };

    // The state is sound whatever the command.
    for (auto [x, y] : occupied_cells(after.main_block)) {
        expect(x >= 0 && x < grid_width && y >= 0 && y < grid_height, "main_block cell outside the grid");
    }
    // The cells come as a set, so a size of four also means four different cells.
    expect(occupied_cells(after.main_block).size() == 4, "main_block has not four cells");
    for (int32_t cell : after.grid) {
        bool known = cell == 0;
        for (int32_t color : block_colors) {
            known = known || cell == color;
        }
        expect(known, "grid cell that is neither empty nor a block colour");
    }
    expect(after.block_type >= 0 && after.block_type < block_type_total, "block_type out of range");
    // Only the single-type modes have a fixed letter. The held block is looked at only once
    // hold_used is set, since before the first hold there is no block to compare.
    if (mode.only_id != 0) {
        expect(after.block_type == mode.type, "single-type mode changed block_type");
        expect(after.main_block.id == mode.only_id, "single-type mode gave another block");
        expect(after.hold_used == 0 || after.hold_block.id == mode.only_id, "single-type mode held another block");
    }
    // No block is taller than four rows, so one lock cannot complete more than four.
    expect(after.lines_cleared >= 0 && after.lines_cleared <= 4, "lines_cleared out of 0..4");
    expect(after.score >= 0 && after.combo >= 0 && after.back_to_back >= 0, "negative counter");
    expect(after.hold_used == 0 || after.hold_used == 1, "hold_used not 0 or 1");
    expect(after.last_move_spin == 0 || after.last_move_spin == 1, "last_move_spin not 0 or 1");

    // The growth of move_count shows whether a command was recorded. The cases below compare it
    // with 0 or 1, which also catches one recorded twice.
    const int32_t recorded = after.move_count - before.move_count;
    // block_type is part of this group, so a command that rightly advances the type cannot use it
    // as a whole.
    const bool counters_kept = after.score == before.score && after.lines_cleared == before.lines_cleared &&
                               after.lines_cleared_total == before.lines_cleared_total && after.combo == before.combo &&
                               after.back_to_back == before.back_to_back && after.block_type == before.block_type;
    const bool field_kept = same_state_value(after.grid, before.grid);

    switch (command) {
    case 'W':
    case 'A':
    case 'D': {
        const int dx = command == 'A' ? -1 : command == 'D' ? 1 : 0;
        const int dy = command == 'W' ? -1 : 0;
        // Whether the shift should succeed is worked out from the state before the command, so the
        // game's own answer is not used to judge itself.
        if (free_at(before.main_block, dx, dy, before.grid)) {
            expect(same_block(after.main_block, shifted(before.main_block, dx, dy)),
                   "free shift did not move one cell");
            expect(recorded == 1, "free shift not recorded once");
            expect(after.last_move_spin == 0, "free shift left the spin flag");
        } else {
            expect(same_block(after.main_block, before.main_block), "blocked shift moved the block");
            expect(recorded == 0, "blocked shift recorded");
            expect(after.last_move_spin == before.last_move_spin, "blocked shift changed the spin flag");
        }
        expect(field_kept && counters_kept && same_block(after.hold_block, before.hold_block),
               "shift changed the game");
        break;
    }
    case 'X':
    case 'Z': {
        // A kick goes to the side opposite the point's new direction of travel: X tries one column
        // to the left, Z one to the right, in both cases one or two rows down.
        const int side = command == 'X' ? -1 : 1;
        // Unlike a shift, a turn is not predicted. The log decides which rules apply: an
        // unrecorded turn must have changed nothing, a recorded one must have ended somewhere
        // allowed.
        if (recorded == 0) {
            expect(same_block(after.main_block, before.main_block), "failed turn changed the block");
            expect(after.last_move_spin == before.last_move_spin, "failed turn changed the spin flag");
        } else {
            expect(recorded == 1, "turn recorded more than once");
            expect(after.last_move_spin == 1, "turn did not set the spin flag");
            expect(after.main_block.id == before.main_block.id && after.main_block.color == before.main_block.color,
                   "turn changed the block's type");
            const int dx = after.main_block.x - before.main_block.x;
            const int dy = after.main_block.y - before.main_block.y;
            const bool in_place = dx == 0 && dy == 0;
            const bool kicked = before.main_block.id == 'T' && dx == side && (dy == 1 || dy == 2);
            expect(in_place || kicked, "turn went somewhere a turn cannot go");
            // The O is exempt because its matrix looks the same after a quarter turn; for the
            // other six types one turn gives different cells.
            expect(before.main_block.id == 'O' || matrix_cells(after.main_block) != matrix_cells(before.main_block),
                   "turn kept the shape");
            expect(free_at(after.main_block, 0, 0, before.grid), "turn ended on the stack");
        }
        expect(field_kept && counters_kept && same_block(after.hold_block, before.hold_block), "turn changed the game");
        break;
    }
    case 'S':
        expect(recorded == 1, "S not recorded exactly once");
        expect(after.last_move_spin == before.last_move_spin, "S changed the spin flag");
        expect(same_block(after.hold_block, before.hold_block) && after.hold_used == before.hold_used,
               "S changed the hold");
        // The move down looks only at the row below, so a block that overlaps the stack now may
        // still move on if its next position is free.
        if (free_at(before.main_block, 0, 1, before.grid)) {
            expect(same_block(after.main_block, shifted(before.main_block, 0, 1)), "free S did not move one row");
            expect(field_kept && counters_kept, "free S changed the game");
        } else {
            // A block that spawned or came out of hold on top of the stack may cover cells already
            // filled. Those are overwritten by the lock and add nothing to the count.
            int overlapped = 0;
            for (auto [x, y] : occupied_cells(before.main_block)) {
                overlapped += before.grid[x + y * grid_width] != 0;
            }
            const int lines = after.lines_cleared;
            // For example, an O that completes two rows holding 8 cells each: 16 + 4 - 0 - 2 * 10
            // = 0 cells remain.
            expect(occupied_count(after.grid) == occupied_count(before.grid) + 4 - overlapped - lines * grid_width,
                   "lock did not add four cells less the cleared rows");
            expect(after.lines_cleared_total == before.lines_cleared_total + lines, "lines_cleared_total");
            expect(after.combo == (lines > 0 ? before.combo + 1 : 0), "combo");
            // lines_cleared falls to 0 on a lock without a clear, but lines_cleared_last keeps the
            // size of the latest clear.
            expect(after.lines_cleared_last == (lines > 0 ? lines : before.lines_cleared_last), "lines_cleared_last");
            expect(after.score >= before.score, "lock lowered the score");
            if (lines == 0) {
                expect(after.score == before.score && after.back_to_back == before.back_to_back,
                       "lock without a clear changed score or back_to_back");
            }
            expect(after.block_type == next_type(before.block_type, mode), "lock did not advance the type");
            expect(is_fresh_spawn(after.main_block, after.block_type), "lock did not spawn the next block");
        }
        break;
    case 'C':
        expect(recorded == 1, "C not recorded exactly once");
        expect(after.hold_used == 1, "hold_used not 1 after a hold");
        expect(same_block(after.hold_block, before.main_block), "hold did not keep the block whole");
        if (before.hold_used) {
            // Only the position is set back; the matrix is kept, so a block held while turned must
            // come out turned.
            block back = before.hold_block;
            back.x = back.spawn_x;
            back.y = back.spawn_y;
            expect(same_block(after.main_block, back), "exchange did not return the held block to its spawn place");
            expect(after.block_type == before.block_type, "exchange changed block_type");
        } else {
            expect(after.block_type == next_type(before.block_type, mode), "first hold did not advance the type");
            expect(is_fresh_spawn(after.main_block, after.block_type), "first hold did not spawn the next block");
        }
        // counters_kept would be wrong here, as it includes block_type and the first hold advances
        // that.
        expect(field_kept && after.score == before.score && after.last_move_spin == before.last_move_spin,
               "hold changed the game");
        break;
    default:
        break;
    }
    return problems.str();
}

char random_block_command(std::mt19937& rng)
{
    // Each letter's share is its chance: S has 4 of the 12 places, so blocks keep reaching the
    // stack and locking. The 1 taken off the size leaves out the terminating zero. Taking the
    // remainder directly keeps the sequence the same everywhere, because std::mt19937 has a fixed
    // output and the standard distributions do not.
    static constexpr char weighted[] = "WSSSSAADDXZC";
    return weighted[rng() % (sizeof weighted - 1)];
}

void carry_out(char command)
{
    run_commands(std::string(1, command));
}

constexpr int sequences_per_mode = 200;
// Three modes with 200 games of 2000 commands each make 1,200,000 checked commands in a full run.
constexpr int commands_per_sequence = 2000;

TEST(RandomGames, EveryCommandKeepsTheGameSoundAndTheLogReplaysIt)
{
    int failed_sequences = 0;
    // The loops end after three failed games, so a broken rule does not flood the output with
    // hundreds of similar failures.
    for (size_t m = 0; m < std::size(modes) && failed_sequences < 3; m++) {
        const game_mode& mode = modes[m];
        for (int sequence = 0; sequence < sequences_per_mode && failed_sequences < 3; sequence++) {
            // The seed alone names a game: the sixth game of the third mode has 1000 * 2 + 5 =
            // 2005. With 200 games per mode the ranges do not overlap.
            const uint32_t seed = static_cast<uint32_t>(1000 * m + sequence);
            SCOPED_TRACE(testing::Message() << mode.name << ", seed " << seed);
            std::mt19937 rng(seed);
            start_game(mode);
            std::string expected_log;
            std::string failure;
            // A game stops at its first bad step, because later steps would start from a state
            // that is already wrong.
            for (int step = 0; step < commands_per_sequence && failure.empty(); step++) {
                const char command = random_block_command(rng);
                const game_state before = take_state();
                carry_out(command);
                const game_state after = take_state();
                // This log is built from the growth of move_count, independently of what the game
                // wrote, and is compared with the game's own log after the last step.
                if (after.move_count == before.move_count + 1) {
                    expected_log += command;
                }
                const std::string problems = check_command(command, mode, before, after);
                if (!problems.empty()) {
                    failure = "step " + std::to_string(step) + " '" + command + "': " + problems;
                }
            }
            // A write past the last playfield row would not show in the checks on the snapshot, so
            // the rest of the array is read directly here.
            for (int i = playfield_cell_count; i < grid_capacity && failure.empty(); i++) {
                if (grid[i] != 0) {
                    failure = "grid written beyond the playfield at " + std::to_string(i);
                }
            }
            if (failure.empty() && recorded_log() != expected_log) {
                failure = "the log is not the commands that took effect";
            }
            if (failure.empty()) {
                // The finished game has to be copied before start_game() wipes the globals. The
                // replay starts in the same mode, since the log holds only commands and nothing
                // about the mode.
                const game_with_log played = game_with_log::take();
                start_game(mode);
                for (char c : played.log) {
                    carry_out_replayed_byte(static_cast<unsigned char>(c));
                }
                const std::string diff = differences(played, game_with_log::take(), false);
                if (!diff.empty()) {
                    failure = "replay differs in: " + diff;
                }
            }
            if (!failure.empty()) {
                ADD_FAILURE() << failure;
                failed_sequences++;
            }
        }
    }
}

// Games with saves and loads in between: the same checks per block command, and a load
// brings back exactly what was saved in that slot.
TEST(RandomGames, SavesAndLoadsInterleavedKeepTheGameSound)
{
    int failed_sequences = 0;
    for (size_t m = 0; m < std::size(modes) && failed_sequences < 3; m++) {
        const game_mode& mode = modes[m];
        for (int sequence = 0; sequence < 60 && failed_sequences < 3; sequence++) {
            // These seeds start at 50000, apart from those of the test above, so the two tests
            // play different games.
            const uint32_t seed = static_cast<uint32_t>(50000 + 1000 * m + sequence);
            SCOPED_TRACE(testing::Message() << mode.name << ", seed " << seed);
            std::mt19937 rng(seed);
            start_game(mode);
            // A model of the save slots, new for each game just as start_game() empties the real
            // ones. A slot missing here has not been saved in this game.
            std::map<int32_t, game_state> saved;
            std::string failure;
            for (int step = 0; step < commands_per_sequence && failure.empty(); step++) {
                const game_state before = take_state();
                // Out of 40 rolls two save, two load and 36 play a command, so about one step in
                // ten touches a slot.
                const uint32_t roll = rng() % 40;
                std::string problems;
                if (roll < 2) {
                    // Three slots are few enough that saves overwrite one another and loads often
                    // find something.
                    save_index = static_cast<int32_t>(rng() % 3);
                    save_game_state();
                    // A save may change nothing in the running game; save_index differs only
                    // because the test has just set it.
                    game_state expected = before;
                    expected.save_index = save_index;
                    saved[save_index] = expected;
                    if (!same_game_state(take_state(), expected)) {
                        problems = "save changed the game";
                    }
                } else if (roll < 4) {
                    save_index = static_cast<int32_t>(rng() % 3);
                    load_game_state();
                    const game_state after = take_state();
                    // The expectation starts from the running game, so loading an empty slot must
                    // change nothing. Fields not copied from the slot, such as last_move_spin,
                    // lines_cleared and lines_cleared_last, must keep the value they had before
                    // the load.
                    game_state expected = before;
                    expected.save_index = save_index;
                    // The fields a slot holds, listed here on their own: this is what
                    // proves the slot's list.
                    if (saved.count(save_index) != 0) {
                        const game_state& slot = saved[save_index];
                        expected.main_block = slot.main_block;
                        expected.hold_block = slot.hold_block;
                        std::copy(std::begin(slot.grid), std::end(slot.grid), expected.grid);
                        expected.block_type = slot.block_type;
                        // The log length goes back with the slot, so commands recorded after the
                        // save no longer count. That is why this test keeps no expected log of its
                        // own.
                        expected.move_count = slot.move_count;
                        expected.hold_used = slot.hold_used;
                        expected.score = slot.score;
                        expected.lines_cleared_total = slot.lines_cleared_total;
                        expected.combo = slot.combo;
                        expected.back_to_back = slot.back_to_back;
                    }
                    if (!same_game_state(after, expected)) {
                        problems = "load did not bring back exactly the slot's game";
                    }
                } else {
                    const char command = random_block_command(rng);
                    carry_out(command);
                    // The state before the command may come from a load, so the rules are also
                    // checked on games that continue from a slot.
                    problems = check_command(command, mode, before, take_state());
                    if (take_state().score < before.score) {
                        problems += "score went down without a load";
                    }
                }
                if (!problems.empty()) {
                    failure = "step " + std::to_string(step) + ": " + problems;
                }
            }
            if (!failure.empty()) {
                ADD_FAILURE() << failure;
                failed_sequences++;
            }
        }
    }
}

} // namespace
