// The turn searches: perfect clears against a brute force that tries every turn without any
// pruning and against a plain search through the rules from blocks mid-block, stacks built from
// random placements, reading targets, the search's options, and the checks by the rules.
#include "game/game.h"
#include "input/commands.h"
#include "input/input.h"
#include "solve/bounds.h"
#include "solve/check.h"
#include "solve/puzzle_rules.h"
#include "solve/prunes.h"
#include "solve/search.h"
#include "solve_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <unordered_set>

namespace {

// The commands of the move log that move, turn or bring in the block (the markers do nothing to
// it), from the list of commands: what a plain search tries.
std::string block_commands()
{
    std::string commands;
    for (const command_info& command : game_commands) {
        if (command.logged() && (command.move.moves() || command.brings != brings_in::never)) {
            commands += command.character;
        }
    }
    return commands;
}

using namespace solve;

// Every sequence of up to `left` turns (hold or not, then any placement), nothing pruned:
// the fewest blocks to an empty playfield, then the fewest bytes, and the bytes of every answer
// with each count of blocks. blocks 0 when none.
struct brute_answer {
    int blocks = 0;
    int bytes = 0;
    std::map<int, std::multiset<int>> all; // [blocks]: the bytes of every answer
};

using goal_test = bool (*)(const position& p, int rows);

bool playfield_empty(const position& p, int)
{
    return p.f.empty();
}

// `reached` says whether the goal is reached right after a lock (for a goal of rows, how many).
void brute_force(const position& p, int depth, int left, int bytes, brute_answer* best, bool hold_allowed = true,
                 move_set moves = move_set::every, goal_test reached = playfield_empty, int rows = 0)
{
    for (const bool hold : {false, true}) {
        if (hold && (!hold_allowed || after_hold(p).active == p.active)) {
            continue; // the same block at the same place: the same answers again, a byte dearer
        }
        const position from = hold ? after_hold(p) : p;
        placement_generator generator;
        for (const placement& pl : generator.generate(from.f, from.active, moves)) {
            position next = from;
            after_lock(&next, pl.locked);
            const int spent = bytes + hold + pl.commands;
            if (reached(next, rows)) {
                best->all[depth + 1].insert(spent);
                const bool better =
                    best->blocks == 0 || depth + 1 < best->blocks || (depth + 1 == best->blocks && spent < best->bytes);
                if (better) {
                    best->blocks = depth + 1;
                    best->bytes = spent;
                }
            } else if (left > 1) {
                brute_force(next, depth + 1, left - 1, spent, best, hold_allowed, moves, reached, rows);
            }
        }
    }
}

// Every empty cell of the bottom rows has only empty cells above it, so a block of the hole's
// shape can come straight down into it.
bool holes_open_from_above(const field& f)
{
    row_bits covered = 0;
    for (const row_bits row : f.rows) {
        if ((~row & full_row & covered) != 0) {
            return false;
        }
        covered |= row;
    }
    return true;
}

// The bottom `rows` rows full but for the cells of one random placement of each of `types`,
// the first lowest, each hole open from above unless `open` is false (so a perfect clear often
// exists), and now and then one cell more or less.
field nearly_clear_field(std::mt19937& random, int rows, const std::vector<int>& types, bool open = true)
{
    placement_generator generator;
    for (int attempt = 0; attempt < 100; attempt++) {
        field f;
        for (int y = grid_height - rows; y < grid_height; y++) {
            f.rows[y] = full_row;
        }
        for (const int type : types) {
            // On the inverse of the bottom rows a placement is a hole the block can fill.
            field inverse;
            for (int y = grid_height - rows; y < grid_height; y++) {
                inverse.rows[y] = static_cast<row_bits>(~f.rows[y] & full_row);
            }
            std::vector<cells> inside;
            for (const placement& p : generator.generate(inverse, spawned_piece(type))) {
                if (p.locked.top >= grid_height - rows) {
                    inside.push_back(p.locked);
                }
            }
            if (inside.empty()) {
                break;
            }
            const cells& hole = inside[random() % inside.size()];
            for (int r = 0; r < max_block_width && hole.top + r < grid_height; r++) {
                f.rows[hole.top + r] &= static_cast<row_bits>(~hole.rows[r]);
            }
        }
        if (f.cell_count() == rows * grid_width - 4 * static_cast<int>(types.size()) &&
            (!open || holes_open_from_above(f))) {
            if (random() % 3 == 0) {
                f.rows[grid_height - 1] ^= static_cast<row_bits>(1u << (random() % grid_width));
            }
            return f;
        }
    }
    return field{};
}

// The answer, carried out by the rules from where they stand, empties the playfield with its
// number of blocks and every byte taking effect.
void expect_clears_from_the_rules(const std::string& answer, int blocks)
{
    const game_snapshot start = take_game_snapshot();
    EXPECT_EQ(check_perfect_clear(start, answer, blocks), "") << answer;
    const int32_t locks_before = start.blocks_locked;
    EXPECT_EQ(blocks_locked - locks_before, blocks) << answer;
    restore_game_snapshot(start);
}

search_settings with_blocks(int max_blocks)
{
    search_settings settings;
    settings.max_blocks = max_blocks;
    settings.memo_bytes = size_t{4} << 20;
    return settings;
}

// Positions near a clear for the brute force: holes for the block in play and the next one, in
// either order (the other asks for a hold), in a game of every block or of one type.
struct small_case {
    position from;
    int32_t count = 7;
};

std::vector<small_case> small_cases(uint32_t seed, int rounds)
{
    std::mt19937 random(seed);
    std::vector<small_case> cases;
    for (int round = 0; round < rounds; round++) {
        const int32_t count = round % 5 == 0 ? 1 : block_type_total;
        const int first = static_cast<int>(random() % block_type_total);
        const int second = count == 1 ? first : (first + 1) % block_type_total;
        const std::vector<int> types =
            random() % 2 == 0 ? std::vector<int>{first, second} : std::vector<int>{second, first};
        small_case c{start_of_game(first, count), count};
        c.from.f = nearly_clear_field(random, 2 + static_cast<int>(random() % 2), types);
        if (!c.from.f.empty()) {
            cases.push_back(c);
        }
    }
    return cases;
}

TEST(PerfectClear, AgreesWithTheBruteForceOnSmallCases)
{
    int found = 0, proved_none = 0, round = 0;
    for (const small_case& c : small_cases(2026, 60)) {
        SCOPED_TRACE("round " + std::to_string(round++));
        brute_answer expected;
        brute_force(c.from, 0, 2, 0, &expected);
        const search_answer got = find_perfect_clear(c.from, with_blocks(2));
        ASSERT_EQ(got.outcome, expected.blocks > 0 ? search_outcome::found : search_outcome::none);
        if (got.outcome != search_outcome::found) {
            proved_none++;
            continue;
        }
        found++;
        ASSERT_EQ(got.blocks, expected.blocks);
        ASSERT_EQ(static_cast<int>(got.answers.front().size()), expected.bytes) << got.answers.front();
        solve_test::start_rules(c.from.active.type, c.count);
        solve_test::set_field(c.from.f);
        expect_clears_from_the_rules(got.answers.front(), got.blocks);
    }
    // The cases must exercise both answers, or the comparison proves little.
    EXPECT_GT(found, 5);
    EXPECT_GT(proved_none, 5);
}

// Every answer the search gives with -all N is a different one, and their bytes are the N
// fewest the brute force finds; without hold or W they are the brute force's without them too.
TEST(PerfectClear, SeveralAnswersAndTheConstraintsAgreeWithTheBruteForce)
{
    int compared = 0, round = 0;
    for (const small_case& c : small_cases(77, 40)) {
        SCOPED_TRACE("round " + std::to_string(round++));
        const bool hold = round % 3 != 0;
        const move_set moves = round % 2 == 0 ? move_set::no_up : move_set::every;
        brute_answer expected;
        brute_force(c.from, 0, 2, 0, &expected, hold, moves);
        search_settings settings = with_blocks(2);
        settings.answers = 5;
        settings.hold = hold;
        settings.moves = moves;
        const search_answer got = find_perfect_clear(c.from, settings);
        if (expected.blocks == 0) {
            EXPECT_EQ(got.outcome, search_outcome::none);
            continue;
        }
        ASSERT_EQ(got.outcome, search_outcome::found);
        ASSERT_EQ(got.blocks, expected.blocks);
        const std::multiset<int>& all = expected.all[expected.blocks];
        std::vector<int> fewest(all.begin(), all.end());
        fewest.resize(std::min<size_t>(fewest.size(), 5));
        std::vector<int> bytes;
        for (const std::string& answer : got.answers) {
            bytes.push_back(static_cast<int>(answer.size()));
            EXPECT_EQ(answer.find('C') == std::string::npos || hold, true) << answer;
            EXPECT_EQ(answer.find('W') == std::string::npos || moves == move_set::every, true) << answer;
            solve_test::start_rules(c.from.active.type, c.count);
            solve_test::set_field(c.from.f);
            expect_clears_from_the_rules(answer, got.blocks);
        }
        EXPECT_EQ(bytes, fewest);
        EXPECT_EQ(std::set<std::string>(got.answers.begin(), got.answers.end()).size(), got.answers.size());
        compared++;
    }
    EXPECT_GT(compared, 5);
}

// ---------------------------------------------------------------- rows to clear

bool rows_reached(const position& p, int rows)
{
    return p.rows_cleared >= rows;
}

// A puzzle of rows to clear from where the rules stand, its limits as given.
puzzle rows_puzzle(int rows, bool hold, move_set moves)
{
    puzzle p;
    p.goal = goal_kind::clear_rows;
    p.rows = rows;
    p.hold = hold;
    p.up = moves == move_set::every;
    return p;
}

// Rows to clear, as a puzzle's par is searched (its goal and limits), against the brute force:
// stacks near a clear (where the rows the stack may still lose keep every block low) and random
// stacks with holes, 1 to 3 rows, with and without hold and W. Every answer solves the puzzle
// as the game watches it.
TEST(ClearRows, AgreesWithTheBruteForceOnSmallCases)
{
    std::vector<small_case> cases = small_cases(3031, 40);
    std::mt19937 random(3032);
    for (int i = 0; i < 12; i++) {
        small_case c{start_of_game(static_cast<int>(random() % block_type_total), block_type_total), block_type_total};
        solve_test::start_rules(c.from.active.type, c.count);
        solve_test::random_stack(random, 4);
        c.from.f = field_of_grid();
        cases.push_back(c);
    }
    int found = 0, proved_none = 0, round = 0;
    for (const small_case& c : cases) {
        SCOPED_TRACE("round " + std::to_string(round++));
        const int rows = 1 + round % 3;
        const bool hold = round % 4 != 0;
        const move_set moves = round % 5 == 0 ? move_set::no_up : move_set::every;
        brute_answer expected;
        brute_force(c.from, 0, 2, 0, &expected, hold, moves, rows_reached, rows);
        const puzzle p = rows_puzzle(rows, hold, moves);
        search_settings settings = with_blocks(2);
        apply_puzzle_limits(p, &settings);
        const search_answer got = find_answer(c.from, puzzle_search_goal(p), settings);
        ASSERT_EQ(got.outcome, expected.blocks > 0 ? search_outcome::found : search_outcome::none);
        if (got.outcome != search_outcome::found) {
            proved_none++;
            continue;
        }
        found++;
        ASSERT_EQ(got.blocks, expected.blocks);
        ASSERT_EQ(static_cast<int>(got.answers.front().size()), expected.bytes) << got.answers.front();
        solve_test::start_rules(c.from.active.type, c.count);
        solve_test::set_field(c.from.f);
        EXPECT_EQ(check_puzzle_answer(p, take_game_snapshot(), got.answers.front(), got.blocks), "");
    }
    EXPECT_GT(found, 10);
    EXPECT_GT(proved_none, 5);
}

// ---------------------------------------------------------------- the bounds

// The fewest bytes with `left` blocks a bound must not pass: bounds_of's, and the columns' cover
// alone, which also says when no answer has that many blocks.
void expect_bounds_at_most(const position& p, int left, bool hold, const brute_answer& truth, int* refused)
{
    const goal_facts clear = facts_of({goal_kind::perfect_clear});
    const int lowest_top = lowest_top_row(clear, p, left);
    const int stack_top = std::min(first_filled_row(p.f), lowest_top);
    const int cover = cover_bound(p, left, hold, stack_top, nullptr);
    const auto answers = truth.all.find(left);
    if (answers == truth.all.end()) {
        *refused += cover == no_cover ? 1 : 0;
        return;
    }
    const int fewest = *answers->second.begin();
    EXPECT_LE(bounds_of(clear, p, left, lowest_top, hold).all, fewest) << left << " blocks, hold " << hold;
    EXPECT_LE(cover, fewest) << left << " blocks, hold " << hold;
}

// The bounds against the brute force, with and without hold: the small cases of every block, and
// T blocks alone around holes, some under overhangs, where their kicks go down and aside in a
// turn (two blocks, and three with hold).
TEST(Bounds, NeverCountMoreThanTheBruteForceSpends)
{
    struct bound_case {
        position from;
        int blocks = 2;
    };
    std::vector<bound_case> cases;
    for (const small_case& c : small_cases(31, 60)) {
        cases.push_back({c.from, 2});
    }
    std::mt19937 random(8);
    for (int round = 0; round < 66; round++) {
        const int blocks = round < 60 ? 2 : 3;
        bound_case c{start_of_game(1, 1), blocks};
        c.from.f = nearly_clear_field(random, blocks == 3 ? 3 : 2 + round % 2,
                                      std::vector<int>(static_cast<size_t>(blocks), 1), round % 3 == 0);
        if (!c.from.f.empty()) {
            cases.push_back(c);
        }
    }
    int compared = 0, refused = 0, round = 0;
    for (const bound_case& c : cases) {
        SCOPED_TRACE("round " + std::to_string(round++));
        for (const bool hold : {true, false}) {
            if (c.blocks == 3 && !hold) {
                continue; // a held T comes back as it was: the same answers
            }
            brute_answer truth;
            brute_force(c.from, 0, c.blocks, 0, &truth, hold);
            for (int left = 1; left <= c.blocks; left++) {
                expect_bounds_at_most(c.from, left, hold, truth, &refused);
            }
            compared += truth.blocks > 0 ? 1 : 0;
        }
    }
    // Both sides must come up often, or the comparison proves little.
    EXPECT_GT(compared, 40);
    EXPECT_GT(refused, 8);
}

// ---------------------------------------------------------------- from a block mid-block

// The rules' state that decides what commands do, put back into the rules; the playfield only
// when asked (commands change it only by locking).
void set_rules(const position& p, bool with_field = true)
{
    if (with_field) {
        solve_test::set_field(p.f);
    }
    auto block_at = [](const piece& at) {
        block_type = at.type;
        spawn_block();
        block b = main_block;
        for (int t = 0; t < at.turns; t++) {
            block turned = b;
            turn_square_cells(b.cells, turned.cells, b.width, true);
            b = turned;
        }
        b.x = at.x;
        b.y = at.y;
        return b;
    };
    if (p.hold_used) {
        hold_block = block_at(p.held);
    }
    main_block = block_at(p.active);
    rebuild_fast_form();
    block_type = p.block_type;
    block_type_count = p.type_count;
    hold_used = p.hold_used;
    lines_cleared_last = p.compacting ? 1 : 0;
}

std::string key_of(const position& p, int locks)
{
    std::string key(reinterpret_cast<const char*>(p.f.rows.data()), sizeof p.f.rows);
    for (const piece& at : {p.active, p.held}) {
        key +=
            {static_cast<char>(at.type), static_cast<char>(at.turns), static_cast<char>(at.x), static_cast<char>(at.y)};
    }
    key += {static_cast<char>(p.block_type), static_cast<char>(p.type_count), static_cast<char>(p.hold_used),
            static_cast<char>(p.compacting), static_cast<char>(locks)};
    return key;
}

// The fewest blocks, then bytes, to a perfect clear within `most_blocks`, found by a plain
// breadth-first search over the rules: every command W A S D X Z C carried out by the rules
// from every state reached. blocks 0 when there is none.
brute_answer plain_search_through_the_rules(const position& start, int most_blocks)
{
    for (int locks_allowed = 1; locks_allowed <= most_blocks; locks_allowed++) {
        std::vector<std::pair<position, int>> frontier{{start, 0}};
        std::unordered_set<std::string> seen{key_of(start, 0)};
        for (int depth = 1; !frontier.empty(); depth++) {
            std::vector<std::pair<position, int>> next;
            for (const auto& [p, locks] : frontier) {
                bool field_as_p = false;
                for (const char command : block_commands()) {
                    set_rules(p, !field_as_p);
                    field_as_p = true;
                    const int32_t count_before = move_count, locks_before = blocks_locked;
                    carry_out_replayed_byte(static_cast<unsigned char>(command));
                    if (move_count == count_before) {
                        continue; // blocked: nothing happened
                    }
                    const int now_locked = locks + (blocks_locked != locks_before ? 1 : 0);
                    field_as_p = now_locked == locks;
                    if (now_locked > locks && field_of_grid().empty()) {
                        return {now_locked, depth, {}};
                    }
                    const position after = position_of_rules();
                    if (now_locked < locks_allowed && seen.insert(key_of(after, now_locked)).second) {
                        next.emplace_back(after, now_locked);
                    }
                }
            }
            frontier = std::move(next);
        }
    }
    return {};
}

// Fields near a clear with holes for the next one or two blocks (some of them under overhangs),
// and the block in play deep down near the stack: moved down, aside, up and turned, after two holds now and then (so that
// the next block waits in hold). The search's answer must have the blocks and bytes of a plain
// search through the rules, which may hold or move up anywhere.
TEST(PerfectClear, FromBlocksMidBlockAgreesWithAPlainSearchThroughTheRules)
{
    // First a long bar lying on a stack of four rows with a well at the left: it cannot turn
    // upright where it lies, its ends would reach into the stack, so it moves up first.
    solve_test::start_rules(0, 1);
    field well;
    for (int y = grid_height - 4; y < grid_height; y++) {
        well.rows[y] = full_row & ~1u;
    }
    solve_test::set_field(well);
    solve_test::carry_out(std::string(14, 'S') + "DD");
    const position lying = position_of_rules();
    const brute_answer by_the_rules = plain_search_through_the_rules(lying, 1);
    set_rules(lying);
    const search_answer from_lying = find_perfect_clear(lying, with_blocks(1));
    ASSERT_EQ(from_lying.outcome, search_outcome::found);
    EXPECT_EQ(static_cast<int>(from_lying.answers.front().size()), by_the_rules.bytes) << from_lying.answers.front();
    expect_clears_from_the_rules(from_lying.answers.front(), 1);

    std::mt19937 random(1105);
    int found = 0, proved_none = 0;
    for (int round = 0; round < 36; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int32_t count = round % 6 == 0 ? 1 : block_type_total;
        const int first = static_cast<int>(random() % block_type_total);
        const int second = count == 1 ? first : (first + 1) % block_type_total;
        const int most_blocks = round % 9 == 4 ? 2 : 1;
        std::vector<int> types = random() % 2 == 0 ? std::vector<int>{first} : std::vector<int>{second};
        if (most_blocks == 2) {
            types = random() % 2 == 0 ? std::vector<int>{first, second} : std::vector<int>{second, first};
        }
        const field f = nearly_clear_field(random, 2 + static_cast<int>(random() % 2), types, round % 2 == 0);
        solve_test::start_rules(first, count);
        solve_test::set_field(f);
        if (random() % 3 == 0) {
            solve_test::carry_out("CC");
        }
        solve_test::random_deep_block(random, main_block.id == block_types[first].id ? first : second);
        const position start = position_of_rules();
        SCOPED_TRACE(solve_test::describe_rules());
        const brute_answer expected = plain_search_through_the_rules(start, most_blocks);
        if (expected.blocks > 0) { // the bounds from the block where it stands, or held twice
            const goal_facts clear = facts_of({goal_kind::perfect_clear});
            EXPECT_LE(bounds_of(clear, start, expected.blocks, lowest_top_row(clear, start, expected.blocks), true).all,
                      expected.bytes);
        }
        set_rules(start);
        const search_answer got = find_perfect_clear(start, with_blocks(most_blocks));
        ASSERT_EQ(got.outcome, expected.blocks > 0 ? search_outcome::found : search_outcome::none);
        if (got.outcome != search_outcome::found) {
            proved_none++;
            continue;
        }
        found++;
        ASSERT_EQ(got.blocks, expected.blocks);
        ASSERT_EQ(static_cast<int>(got.answers.front().size()), expected.bytes) << got.answers.front();
        expect_clears_from_the_rules(got.answers.front(), got.blocks);
    }
    EXPECT_GT(found, 5);
    EXPECT_GT(proved_none, 3);
}

// ---------------------------------------------------------------- counts, time, threads

TEST(PerfectClear, AnswersAndRefusalsFromTheStartOfAGame)
{
    struct example {
        const char* name;
        int32_t first_type, count;
        int max_blocks;
        search_outcome outcome;
        int blocks;
    };
    // From an empty playfield the cells add up only for 5 blocks (2 rows) or 10 (4 rows):
    // fewer are refused without searching, and 5 long bars cannot fill 2 rows; 10 fill 4.
    const example examples[] = {
        {"cycle, 4 blocks", 0, 7, 4, search_outcome::none, 0},
        {"long bars, 9 blocks", 0, 1, 9, search_outcome::none, 0},
        {"long bars, 10 blocks", 0, 1, 10, search_outcome::found, 10},
    };
    for (const example& e : examples) {
        const search_answer got = find_perfect_clear(start_of_game(e.first_type, e.count), with_blocks(e.max_blocks));
        EXPECT_EQ(got.outcome, e.outcome) << e.name;
        EXPECT_EQ(got.blocks, e.blocks) << e.name;
        if (got.outcome == search_outcome::found) {
            solve_test::start_rules(e.first_type, e.count);
            expect_clears_from_the_rules(got.answers.front(), e.blocks);
        }
    }
}

// Several threads share the turns out, and find answers of the same blocks and bytes as one.
TEST(PerfectClear, TwoThreadsFindWhatOneFinds)
{
    int round = 0;
    for (const small_case& c : small_cases(515, 12)) {
        SCOPED_TRACE("round " + std::to_string(round++));
        search_settings one = with_blocks(3), two = with_blocks(3);
        two.threads = 2;
        const search_answer by_one = find_perfect_clear(c.from, one);
        const search_answer by_two = find_perfect_clear(c.from, two);
        EXPECT_EQ(by_two.outcome, by_one.outcome);
        EXPECT_EQ(by_two.blocks, by_one.blocks);
        if (by_one.outcome == search_outcome::found) {
            EXPECT_EQ(by_two.answers.front().size(), by_one.answers.front().size());
        }
    }
    search_settings two = with_blocks(10);
    two.threads = 2;
    const search_answer bars = find_perfect_clear(start_of_game(0, 1), two);
    ASSERT_EQ(bars.outcome, search_outcome::found);
    EXPECT_EQ(bars.answers.front().size(),
              find_perfect_clear(start_of_game(0, 1), with_blocks(10)).answers.front().size());
}

TEST(PerfectClear, ATimeLimitOrAStopEndsTheSearch)
{
    const std::atomic<bool> stop{true};
    for (const bool by_stop : {false, true}) {
        search_settings settings = with_blocks(10);
        if (by_stop) {
            settings.stop = &stop;
        } else {
            settings.time_limit = std::chrono::steady_clock::duration::zero();
        }
        const search_answer got = find_perfect_clear(start_of_game(0, 7), settings);
        EXPECT_EQ(got.outcome, by_stop ? search_outcome::stopped : search_outcome::out_of_time);
        // Five blocks of the cycle are refused within the first thousand placements, before the
        // clock is first read; ten take long to prove the fewest bytes.
        EXPECT_EQ(got.working_on, 10);
        EXPECT_EQ(got.deepest_done, 9);
        // What was found by then is an answer with the fewest blocks, not yet proved the fewest bytes.
        if (!got.answers.empty()) {
            EXPECT_EQ(got.blocks, 10);
            solve_test::start_rules(0, 7);
            expect_clears_from_the_rules(got.answers.front(), 10);
        }
    }
}

// The search in slices of time, as the viewer runs it between frames, ends where a whole run does:
// here T blocks after two of them went straight down, a search of some ten thousand placements.
TEST(PerfectClear, ASearchInSlicesEndsWhereAWholeRunDoes)
{
    solve_test::start_rules(1, 1);
    solve_test::carry_out(std::string(19, 'S') + "DDD" + std::string(19, 'S'));
    const position two_down = position_of_rules();
    search_run sliced(two_down, {goal_kind::perfect_clear}, with_blocks(10));
    int slices = 1;
    while (!sliced.run_for(std::chrono::microseconds(200))) {
        slices++;
    }
    const search_answer got = sliced.answer();
    const search_answer whole = find_perfect_clear(two_down, with_blocks(10));
    EXPECT_GT(slices, 1);
    ASSERT_EQ(got.outcome, search_outcome::found);
    EXPECT_EQ(got.answers.front().size(), whole.answers.front().size());
}

TEST(PerfectClear, TheCheckByTheRulesRefusesWrongAnswers)
{
    solve_test::start_rules(0, 7);
    const game_snapshot start = take_game_snapshot();
    // Straight down, an I lies on the floor: four cells are left.
    EXPECT_EQ(check_perfect_clear(start, std::string(19, 'S'), 10), "the playfield is not empty after the answer");
    EXPECT_EQ(check_perfect_clear(start, "SS", 10), "the last byte of the answer locks no block");
    EXPECT_EQ(check_perfect_clear(start, std::string(19, 'S') + "W", 10), "the answer does not end with a lock");
}

// ---------------------------------------------------------------- stacks to build

// A random stack from the start of a game: each block held or not, then put anywhere that
// clears no row. Returns the number of blocks locked.
int random_stack_from_start(std::mt19937& random, int blocks, int32_t first_type, int32_t count)
{
    solve_test::start_rules(first_type, count);
    placement_generator generator;
    for (int i = 0; i < blocks; i++) {
        if (random() % 3 == 0) {
            solve_test::carry_out("C");
        }
        const field f = field_of_grid();
        std::vector<placement> quiet;
        for (const placement& p : generator.generate(f, piece_of_block(main_block))) {
            field after = f;
            bool compacting = false;
            if (lock_cells(&after, p.locked, &compacting) == 0) {
                quiet.push_back(p);
            }
        }
        const placement chosen = quiet[random() % quiet.size()];
        generator.generate(f, piece_of_block(main_block));
        solve_test::carry_out(generator.commands_to(chosen));
    }
    return blocks;
}

// The stack in the rules as a target: with every letter, with # for any block, or with + for
// some of the empty cells beside it.
std::string target_text_of_rules(std::mt19937& random, int kind)
{
    std::string text = picture_of_playfield();
    if (kind == 1) {
        std::replace_if(
            text.begin(), text.end(), [](char c) { return c != '.' && c != '\n'; }, '#');
    }
    if (kind == 2) {
        for (size_t i = 0; i + 1 < text.size(); i++) {
            if (text[i] == '.' && text[i + 1] != '.' && text[i + 1] != '\n' && random() % 2 == 0) {
                text[i] = '+';
            }
        }
    }
    return text;
}

TEST(Build, FindsStacksMadeByRandomPlacements)
{
    std::mt19937 random(42);
    for (int round = 0; round < 18; round++) {
        const int32_t count = round % 4 == 3 ? 1 : block_type_total;
        const int32_t first_type = count == 1 ? 1 : 0;
        const int blocks = random_stack_from_start(random, 2 + round % 3, first_type, count);
        const std::string text = target_text_of_rules(random, round % 3);
        std::string problem;
        const auto target = read_target(text, &problem);
        ASSERT_TRUE(target) << problem;
        const search_answer got = find_build(start_of_game(first_type, count), *target, with_blocks(blocks));
        ASSERT_EQ(got.outcome, search_outcome::found) << text;
        EXPECT_LE(got.blocks, blocks);
        EXPECT_EQ(check_build(first_type, count, got.answers.front(), *target), "") << text << got.answers.front();
    }
}

// Every sequence of up to `left` turns that clears no row, nothing pruned: the fewest blocks, then
// bytes, that make exactly the cells `cells`.
void brute_force_build(const position& p, int depth, int left, int bytes, const field& cells, brute_answer* best)
{
    for (const bool hold : {false, true}) {
        if (hold && after_hold(p).active == p.active) {
            continue;
        }
        const position from = hold ? after_hold(p) : p;
        placement_generator generator;
        for (const placement& pl : generator.generate(from.f, from.active)) {
            position next = from;
            if (after_lock(&next, pl.locked) > 0) {
                continue;
            }
            const int spent = bytes + hold + pl.commands;
            if (next.f == cells) {
                if (best->blocks == 0 || depth + 1 < best->blocks ||
                    (depth + 1 == best->blocks && spent < best->bytes)) {
                    best->blocks = depth + 1;
                    best->bytes = spent;
                }
            } else if (left > 1) {
                brute_force_build(next, depth + 1, left - 1, spent, cells, best);
            }
        }
    }
}

// A puzzle's build from a stack that is there at its start: random blocks, then one or two more
// made the target (# for any block). The search from the start's end against the brute force,
// and its answer as the game watches it.
TEST(Build, FromAStackThereAlreadyAgreesWithTheBruteForce)
{
    std::mt19937 random(4242);
    int found = 0;
    for (int round = 0; round < 16; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int32_t count = round % 4 == 3 ? 1 : block_type_total;
        const int32_t first_type = count == 1 ? 1 : 0;
        random_stack_from_start(random, 2 + round % 3, first_type, count);
        const game_snapshot at_start = take_game_snapshot();
        const position start = position_of_rules();
        const int more = 1 + round % 2;
        for (int i = 0; i < more; i++) {
            placement_generator generator;
            std::vector<placement> quiet;
            const field f = field_of_grid();
            for (const placement& p : generator.generate(f, piece_of_block(main_block))) {
                field after = f;
                bool compacting = false;
                if (lock_cells(&after, p.locked, &compacting) == 0) {
                    quiet.push_back(p);
                }
            }
            solve_test::carry_out(generator.commands_to(quiet[random() % quiet.size()]));
        }
        std::string problem;
        puzzle p;
        p.goal = goal_kind::build;
        p.target = read_target(target_text_of_rules(random, 1), &problem);
        ASSERT_TRUE(p.target) << problem;
        brute_answer expected;
        brute_force_build(start, 0, 2, 0, p.target->cells, &expected);
        search_settings settings = with_blocks(2);
        apply_puzzle_limits(p, &settings);
        const search_answer got = find_answer(start, puzzle_search_goal(p), settings);
        ASSERT_EQ(got.outcome, search_outcome::found);
        ASSERT_EQ(got.blocks, expected.blocks);
        ASSERT_EQ(static_cast<int>(got.answers.front().size()), expected.bytes) << got.answers.front();
        EXPECT_EQ(check_puzzle_answer(p, at_start, got.answers.front(), got.blocks), "");
        found++;
    }
    EXPECT_EQ(found, 16);
}

std::string target_with_bottom(const std::vector<std::string>& bottom_rows)
{
    std::string text;
    for (size_t i = bottom_rows.size(); i < static_cast<size_t>(grid_height); i++) {
        text += "..........\n";
    }
    for (const std::string& row : bottom_rows) {
        text += row + "\n";
    }
    return text;
}

TEST(Build, RefusesWhatNoBlocksOfTheCycleMake)
{
    struct example {
        const char* bottom;
        int32_t first_type, count;
    };
    const example examples[] = {
        {"OO........", 0, 7}, // two cells: no block fills them
        {"IIII......", 1, 1}, // a long bar where only T blocks come
        {"SSSSSSSS..", 0, 7}, // eight cells in a row: two I would, S cannot
        {"OO++......", 0, 7}, // four cells in a row fit only an I, and the letters want an O
    };
    for (const example& e : examples) {
        std::string problem;
        const auto target = read_target(target_with_bottom({e.bottom}), &problem);
        ASSERT_TRUE(target) << problem;
        const search_answer got =
            find_build(start_of_game(e.first_type, e.count), *target, with_blocks(e.bottom[4] == '+' ? 1 : 10));
        EXPECT_EQ(got.outcome, search_outcome::none) << e.bottom;
    }
}

// Optional cells may stay empty; an empty target is built by the empty log; with -clears the
// stack may come from blocks that cleared rows on the way.
TEST(Build, OptionalCellsEmptyTargetsAndClearsOnTheWay)
{
    std::string problem;
    const auto nothing = read_target(target_with_bottom({}), &problem);
    ASSERT_TRUE(nothing) << problem;
    const search_answer empty = find_build(start_of_game(0, 7), *nothing, with_blocks(10));
    ASSERT_EQ(empty.outcome, search_outcome::found);
    EXPECT_EQ(empty.blocks, 0);
    EXPECT_EQ(empty.answers, std::vector<std::string>{""});

    // A long bar lies where the target says, with the optional cells beside it left empty.
    const auto bar = read_target(target_with_bottom({"+IIII+...."}), &problem);
    ASSERT_TRUE(bar) << problem;
    const search_answer with_optional = find_build(start_of_game(0, 1), *bar, with_blocks(3));
    ASSERT_EQ(with_optional.outcome, search_outcome::found);
    EXPECT_EQ(with_optional.blocks, 1);
    EXPECT_EQ(check_build(0, 1, with_optional.answers.front(), *bar), "");

    // Two cells of long bars on the floor: 2 + 10 rows cleared must be a multiple of 4, and
    // no row of ten cells is made of three bars, so it takes eight bars and three rows cleared
    // on the way. The cells keep their letters through the clears: with T on them, none.
    const auto two_cells = read_target(target_with_bottom({"II........"}), &problem);
    const auto two_t_cells = read_target(target_with_bottom({"TT........"}), &problem);
    ASSERT_TRUE(two_cells && two_t_cells) << problem;
    search_settings settings = with_blocks(8);
    EXPECT_EQ(find_build(start_of_game(0, 1), *two_cells, settings).outcome, search_outcome::none);
    const search_answer cleared =
        find_answer(start_of_game(0, 1), {goal_kind::build_with_clears, &*two_cells}, settings);
    ASSERT_EQ(cleared.outcome, search_outcome::found);
    EXPECT_EQ(cleared.blocks, 8);
    EXPECT_EQ(check_build(0, 1, cleared.answers.front(), *two_cells), "") << cleared.answers.front();
    EXPECT_EQ(find_answer(start_of_game(0, 1), {goal_kind::build_with_clears, &*two_t_cells}, settings).outcome,
              search_outcome::none);
}

TEST(Build, ReadsTargetsAndSaysWhichLineIsWrong)
{
    const std::string empty_row = "..........\n";
    std::string good;
    for (int i = 0; i < grid_height; i++) {
        good += empty_row;
    }
    auto with_row = [&](int index, const std::string& row) {
        return good.substr(0, static_cast<size_t>(index) * 11) + row + good.substr(static_cast<size_t>(index + 1) * 11);
    };
    const std::string report = "score 0\nlines 0\ncombo 0\nback_to_back 0\nmove_count 0\nthis I\nhold -\n";
    struct example {
        std::string text;
        const char* problem; // "" for a target that reads
    };
    const example examples[] = {
        {good, ""},
        {with_row(19, "IIII#.TTT.\n"), ""},
        {with_row(19, "IIII#.TTT.\r\n"), ""},
        {with_row(19, "IIII+.TTT+\n"), ""},
        {good + "\n\n", ""}, // blank lines after the rows
        {report + good, ""}, // morvat-replay's whole report
        {report + good + "\n", ""},
        {with_row(4, "...........\n"), "line 5: 11 characters, a row has 10"},
        {with_row(7, "....x.....\n"), "line 8: \"x\" is none of . # + I T Z J O L S"},
        {with_row(19, "##########\n"), "line 20: a full row, which the game clears at once"},
        {good.substr(0, 19 * 11), "line 20: missing, a stack has 20 rows"},
        {good + empty_row, "line 21: more than 20 rows"},
        {"score 0\n\n" + good, "line 2: 0 characters, a row has 10"},
        {report + with_row(2, "...x......\n"), "line 10: \"x\" is none of . # + I T Z J O L S"},
    };
    for (const example& e : examples) {
        std::string problem;
        const auto target = read_target(e.text, &problem);
        EXPECT_EQ(target.has_value(), std::string(e.problem).empty()) << e.problem;
        EXPECT_EQ(problem, e.problem);
    }
}

} // namespace
