// The placement generator against the rules themselves: on random stacks, a plain
// breadth-first search that carries out every command through the rules' own functions must
// find the same placements at the same fewest commands, and every path the generator gives must
// lock its placement when the rules carry it out.
#include "game/game.h"
#include "input/input.h"
#include "rules_test_support.h"
#include "solve/placements.h"
#include "solve_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

using namespace solve;
using rules_test::cell_set;
using rules_test::occupied_cells;

cell_set as_cell_set(const cells& c)
{
    cell_set out;
    for (int r = 0; r < max_block_width; r++) {
        for (int x = 0; x < grid_width; x++) {
            if ((c.rows[r] >> x & 1) != 0) {
                out.insert({x, c.top + r});
            }
        }
    }
    return out;
}

using block_key = std::tuple<std::vector<int32_t>, int32_t, int32_t>;

block_key key_of(const block& b)
{
    return {std::vector<int32_t>(b.cells, b.cells + block_cell_count), b.x, b.y};
}

// The characters of the commands that move or turn the block (W S A D X Z), without those that
// move it up when `up` is false, from the list of commands.
std::string moving_commands(bool up)
{
    std::string commands;
    for (const command_info& command : game_commands) {
        if (command.moves_block() && (up || command.move.rows >= 0)) {
            commands += command.character;
        }
    }
    return commands;
}

// Every placement with its fewest commands, found by carrying out `commands` through the rules
// from every position the block reaches, the grid put back after each lock.
std::map<cell_set, int> placements_by_the_rules(const std::string& commands)
{
    const block start = main_block;
    std::vector<int32_t> saved_grid(grid, grid + grid_width * grid_height);
    const int32_t saved_type = block_type;
    std::map<block_key, int> distance{{key_of(start), 0}};
    std::vector<block> queue{start};
    std::map<cell_set, int> found;
    for (size_t head = 0; head < queue.size(); head++) {
        const block here = queue[head];
        const int d = distance[key_of(here)];
        for (const char command : commands) {
            main_block = here;
            rebuild_fast_form();
            const int32_t count_before = move_count;
            const int32_t locks_before = blocks_locked;
            carry_out_replayed_byte(static_cast<unsigned char>(command));
            if (blocks_locked != locks_before) {
                found.try_emplace(occupied_cells(here), d + 1);
                std::copy(saved_grid.begin(), saved_grid.end(), grid);
                block_type = saved_type;
                rebuild_fast_form();
            } else if (move_count != count_before && distance.try_emplace(key_of(main_block), d + 1).second) {
                queue.push_back(main_block);
            }
        }
    }
    main_block = start;
    rebuild_fast_form();
    return found;
}

// Random stacks, and a block either near its spawn place (turned and moved a little) or deep
// down mid-block: moved down near the stack, aside and turned, perhaps out of hold. Every fifth
// search is made without W, as players who practise without it play.
TEST(Placements, MatchThePlainSearchOverTheRulesOnRandomStacks)
{
    std::mt19937 random(16);
    placement_generator generator;
    for (int round = 0; round < 320; round++) {
        solve_test::start_rules(0, block_type_total);
        solve_test::random_stack(random, round % 3 == 0 ? 14 : 6);
        if (round % 8 < 3) {
            solve_test::random_block_in_play(random);
        } else {
            solve_test::random_deep_block(random);
        }
        SCOPED_TRACE(solve_test::describe_rules());
        const field f = field_of_grid();
        const piece start = piece_of_block(main_block);
        const move_set moves = round % 5 == 4 ? move_set::no_up : move_set::every;
        const auto expected = placements_by_the_rules(moving_commands(moves != move_set::no_up));
        std::map<cell_set, int> got;
        for (const placement& p : generator.generate(f, start, moves)) {
            got.emplace(as_cell_set(p.locked), p.commands);
        }
        ASSERT_EQ(got, expected);
        // Each path locks its placement in the rules, in exactly its count of commands, and the
        // block stands after each command where the path's pieces say.
        for (const placement& p : generator.generate(f, start, moves)) {
            const std::string commands = generator.commands_to(p);
            ASSERT_EQ(static_cast<int>(commands.size()), p.commands);
            const std::vector<piece> pieces = generator.pieces_to(p);
            ASSERT_EQ(pieces.size(), commands.size());
            const block before = main_block;
            const int32_t locks_before = blocks_locked;
            std::vector<int32_t> saved_grid(grid, grid + grid_width * grid_height);
            block at_lock{};
            for (size_t i = 0; i < commands.size(); i++) {
                at_lock = main_block;
                carry_out_replayed_byte(static_cast<unsigned char>(commands[i]));
                const block& after = i + 1 < commands.size() ? main_block : at_lock;
                ASSERT_EQ(cells_of(piece_of_block(after)), cells_of(pieces[i])) << commands << " at " << i;
            }
            ASSERT_EQ(blocks_locked, locks_before + 1) << commands;
            ASSERT_EQ(occupied_cells(at_lock), as_cell_set(p.locked)) << commands;
            std::copy(saved_grid.begin(), saved_grid.end(), grid);
            main_block = before;
            rebuild_fast_form();
        }
    }
}

// Asked for the placements from a row down, the generator leaves out those above and nothing else:
// the others come as without it, in the same order, with the same paths.
TEST(Placements, FromARowDownLeaveOutOnlyThoseAbove)
{
    std::mt19937 random(35);
    placement_generator every, filtered;
    for (int round = 0; round < 200; round++) {
        solve_test::start_rules(0, block_type_total);
        solve_test::random_stack(random, round % 3 == 0 ? 14 : 6);
        if (round % 2 == 0) {
            solve_test::random_block_in_play(random);
        } else {
            solve_test::random_deep_block(random);
        }
        SCOPED_TRACE(solve_test::describe_rules());
        const field f = field_of_grid();
        const piece start = piece_of_block(main_block);
        const move_set moves = round % 5 == 4 ? move_set::no_up : move_set::every;
        const std::vector<placement> all = every.generate(f, start, moves);
        if (all.empty()) {
            continue;
        }
        const int lowest_top = grid_height - 1 - static_cast<int>(random() % 10);
        std::vector<std::pair<cells, std::string>> expected, got;
        for (const placement& p : all) {
            if (p.locked.top >= lowest_top) {
                expected.emplace_back(p.locked, every.commands_to(p));
            }
        }
        for (const placement& p : filtered.generate(f, start, moves, lowest_top)) {
            got.emplace_back(p.locked, filtered.commands_to(p));
        }
        ASSERT_EQ(got, expected);
    }
}

// The fewest way to a placement is as long as its fewest commands, and gets there.
TEST(Placements, TheFewestWayIsTheFewestCommands)
{
    std::mt19937 random(23);
    placement_generator generator;
    for (int round = 0; round < 60; round++) {
        solve_test::start_rules(0, block_type_total);
        solve_test::random_stack(random, 10);
        solve_test::random_deep_block(random);
        const field f = field_of_grid();
        const piece start = piece_of_block(main_block);
        for (const placement& p : generator.generate(f, start)) {
            const way w = fewest_way(f, start, p.locked);
            ASSERT_EQ(static_cast<int>(w.commands.size()), p.commands) << solve_test::describe_rules();
            ASSERT_EQ(cells_of(w.pieces.back()), p.locked);
        }
    }
    EXPECT_EQ(fewest_way(field{}, spawned_piece(0), cells{}).commands, "");
}

TEST(Placements, FewestCommandsOnAnEmptyField)
{
    struct expectation {
        int type;
        int top;
        std::array<row_bits, 4> rows;
        int fewest;
    };
    // From the spawn place: an I lies on row 1 and drops 18 rows; a T spawned at column 3
    // drops 18; an O turned in place is the same cells, so turns never make it cheaper.
    const expectation cases[] = {
        {0, 19, {0b0001111000, 0, 0, 0}, 19},                                  // I flat, straight down
        {0, 19, {0b0000001111, 0, 0, 0}, 22},                                  // I flat, three columns left
        {0, 16, {0b0000100000, 0b0000100000, 0b0000100000, 0b0000100000}, 18}, // I upright in place
        {1, 18, {0b0000010000, 0b0000111000, 0, 0}, 19},                       // T as spawned
        {4, 18, {0b0000110000, 0b0000110000, 0, 0}, 19},                       // O as spawned
    };
    for (const expectation& e : cases) {
        cells target;
        target.top = static_cast<int8_t>(e.top);
        target.rows = e.rows;
        EXPECT_EQ(fewest_commands(field{}, spawned_piece(e.type), target), e.fewest) << "type " << e.type;
    }
}

TEST(Placements, LockingClearsAndCompactsAsTheRulesDo)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; round++) {
        solve_test::start_rules(0, block_type_total);
        lines_cleared_last = round % 2;
        solve_test::random_stack(random, 8);
        solve_test::random_block_in_play(random);
        field f = field_of_grid();
        bool compacting = lines_cleared_last > 0;
        placement_generator generator;
        const auto& all = generator.generate(f, piece_of_block(main_block));
        ASSERT_FALSE(all.empty());
        const placement& chosen = all[random() % all.size()];
        const int cleared = lock_cells(&f, chosen.locked, &compacting);
        for (const char command : generator.commands_to(chosen)) {
            carry_out_replayed_byte(static_cast<unsigned char>(command));
        }
        ASSERT_EQ(cleared, lines_cleared);
        ASSERT_EQ(f, field_of_grid());
        ASSERT_EQ(compacting, lines_cleared_last > 0);
    }
}

} // namespace
