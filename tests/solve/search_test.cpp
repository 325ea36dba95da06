// The turn searches: perfect clears against a brute force that tries every turn without any
// pruning, stacks built from random placements, reading targets, and the checks by the rules.
#include "game/game.h"
#include "solve/search.h"
#include "solve_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace solve;

// Every sequence of up to `left` turns (hold or not, then any placement), nothing pruned:
// the fewest blocks to an empty playfield, then the fewest bytes. blocks 0 when none.
struct brute_answer {
    int blocks = 0;
    int bytes = 0;
};

void brute_force(const position& p, int depth, int left, int bytes, brute_answer* best)
{
    for (const bool hold : {false, true}) {
        const position from = hold ? after_hold(p) : p;
        placement_generator generator;
        for (const placement& pl : generator.generate(from.f, from.active)) {
            position next = from;
            after_lock(&next, pl.locked);
            const int spent = bytes + hold + pl.commands;
            if (next.f.empty()) {
                const bool better =
                    best->blocks == 0 || depth + 1 < best->blocks || (depth + 1 == best->blocks && spent < best->bytes);
                if (better) {
                    *best = {depth + 1, spent};
                }
            } else if (left > 1) {
                brute_force(next, depth + 1, left - 1, spent, best);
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
// the first lowest, each hole open from above (so a perfect clear often exists), and now and
// then one cell more or less.
field nearly_clear_field(std::mt19937& random, int rows, const std::vector<int>& types)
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
        if (f.cell_count() == rows * grid_width - 4 * static_cast<int>(types.size()) && holes_open_from_above(f)) {
            if (random() % 3 == 0) {
                f.rows[grid_height - 1] ^= static_cast<row_bits>(1u << (random() % grid_width));
            }
            return f;
        }
    }
    return field{};
}

TEST(PerfectClear, AgreesWithTheBruteForceOnSmallCases)
{
    std::mt19937 random(2026);
    int found = 0, proved_none = 0;
    for (int round = 0; round < 60; round++) {
        const int32_t count = round % 5 == 0 ? 1 : block_type_total;
        const int first = static_cast<int>(random() % block_type_total);
        const int second = count == 1 ? first : (first + 1) % block_type_total;
        // Holes for the block in play and the next one, in either order (the other asks for a hold).
        const std::vector<int> types =
            random() % 2 == 0 ? std::vector<int>{first, second} : std::vector<int>{second, first};
        position from = start_of_game(first, count);
        from.f = nearly_clear_field(random, 2 + static_cast<int>(random() % 2), types);
        if (from.f.empty()) {
            continue;
        }
        brute_answer expected;
        brute_force(from, 0, 2, 0, &expected);
        search_limits limits;
        limits.max_blocks = 2;
        const search_answer got = find_perfect_clear(from, limits);
        ASSERT_EQ(got.outcome, expected.blocks > 0 ? search_outcome::found : search_outcome::none) << "round " << round;
        if (got.outcome == search_outcome::found) {
            found++;
            ASSERT_EQ(got.blocks, expected.blocks) << "round " << round;
            ASSERT_EQ(static_cast<int>(got.commands.size()), expected.bytes) << got.commands;
            // The answer, carried out by the rules on the same position, empties the playfield.
            solve_test::start_rules(from.active.type, count);
            solve_test::set_field(from.f);
            const int32_t locks_before = blocks_locked;
            solve_test::carry_out(got.commands);
            EXPECT_TRUE(field_of_grid().empty()) << got.commands;
            EXPECT_EQ(blocks_locked - locks_before, got.blocks);
            EXPECT_EQ(move_count, static_cast<int32_t>(got.commands.size()));
        } else {
            proved_none++;
        }
    }
    // The cases must exercise both answers, or the comparison proves little.
    EXPECT_GT(found, 5);
    EXPECT_GT(proved_none, 5);
}

TEST(PerfectClear, AnswersAndRefusalsFromAGameLog)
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
        search_limits limits;
        limits.max_blocks = e.max_blocks;
        const search_answer got = find_perfect_clear(start_of_game(e.first_type, e.count), limits);
        EXPECT_EQ(got.outcome, e.outcome) << e.name;
        EXPECT_EQ(got.blocks, e.blocks) << e.name;
        if (got.outcome == search_outcome::found) {
            EXPECT_EQ(check_perfect_clear(e.first_type, e.count, "", got.commands, e.max_blocks), "") << e.name;
        }
    }
}

TEST(PerfectClear, ATimeLimitStopsTheSearch)
{
    search_limits limits;
    limits.time_limit = std::chrono::steady_clock::duration::zero();
    const search_answer got = find_perfect_clear(start_of_game(0, 1), limits);
    EXPECT_EQ(got.outcome, search_outcome::out_of_time);
    // Five long bars are refused within the first thousand placements, before the clock is
    // first read; ten are not.
    EXPECT_EQ(got.working_on, 10);
    EXPECT_EQ(got.deepest_done, 9);
    // What was found by then is an answer with the fewest blocks, not yet proved the fewest bytes.
    if (!got.commands.empty()) {
        EXPECT_EQ(got.blocks, 10);
        EXPECT_EQ(check_perfect_clear(0, 1, "", got.commands, 10), "");
    }
}

TEST(PerfectClear, TheCheckByTheRulesRefusesWrongAnswers)
{
    // Straight down, an I lies on the floor: four cells are left.
    EXPECT_EQ(check_perfect_clear(0, 7, "", std::string(19, 'S'), 10), "the playfield is not empty after the answer");
    EXPECT_EQ(check_perfect_clear(0, 7, "", "SS", 10), "the last byte of the answer locks no block");
    EXPECT_EQ(check_perfect_clear(0, 7, "", std::string(19, 'S') + "W", 10), "the answer does not end with a lock");
}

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

// The stack in the rules as a target, with every letter or with # for any block.
std::string target_text_of_rules(bool any_letter)
{
    std::string text = picture_of_playfield();
    if (any_letter) {
        std::replace_if(
            text.begin(), text.end(), [](char c) { return c != '.' && c != '\n'; }, '#');
    }
    return text;
}

TEST(Build, FindsStacksMadeByRandomPlacements)
{
    std::mt19937 random(42);
    for (int round = 0; round < 16; round++) {
        const int32_t count = round % 4 == 3 ? 1 : block_type_total;
        const int32_t first_type = count == 1 ? 1 : 0;
        const int blocks = random_stack_from_start(random, 2 + round % 3, first_type, count);
        const std::string text = target_text_of_rules(round % 2 == 1);
        std::string problem;
        const auto target = read_target(text, &problem);
        ASSERT_TRUE(target) << problem;
        search_limits limits;
        limits.max_blocks = blocks;
        const search_answer got = find_build(start_of_game(first_type, count), *target, limits);
        ASSERT_EQ(got.outcome, search_outcome::found) << text;
        EXPECT_LE(got.blocks, blocks);
        EXPECT_EQ(check_build(first_type, count, got.commands, *target), "") << text << got.commands;
    }
}

TEST(Build, RefusesWhatNoBlocksOfTheCycleMake)
{
    std::string text(static_cast<size_t>(grid_height - 1) * 11, '.');
    for (size_t i = 10; i < text.size(); i += 11) {
        text[i] = '\n';
    }
    struct example {
        const char* bottom;
        int32_t first_type, count;
    };
    const example examples[] = {
        {"OO........", 0, 7}, // two cells: no block fills them
        {"IIII......", 1, 1}, // a long bar where only T blocks come
        {"SSSSSSSS..", 0, 7}, // eight cells in a row: two I would, S cannot
    };
    for (const example& e : examples) {
        std::string problem;
        const auto target = read_target(text + e.bottom + "\n", &problem);
        ASSERT_TRUE(target) << problem;
        const search_answer got = find_build(start_of_game(e.first_type, e.count), *target, search_limits{});
        EXPECT_EQ(got.outcome, search_outcome::none) << e.bottom;
    }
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
    struct example {
        std::string text;
        const char* problem; // "" for a target that reads
    };
    const example examples[] = {
        {good, ""},
        {with_row(19, "IIII#.TTT.\n"), ""},
        {with_row(19, "IIII#.TTT.\r\n"), ""},
        {with_row(4, "...........\n"), "line 5: 11 characters, a row has 10"},
        {with_row(7, "....x.....\n"), "line 8: \"x\" is none of . # I T Z J O L S"},
        {with_row(19, "##########\n"), "line 20: a full row, which the game clears at once"},
        {good.substr(0, 19 * 11), "line 20: missing, a stack has 20 lines"},
        {good + empty_row, "line 21: more than 20 lines"},
    };
    for (const example& e : examples) {
        std::string problem;
        const auto target = read_target(e.text, &problem);
        EXPECT_EQ(target.has_value(), std::string(e.problem).empty()) << e.problem;
        EXPECT_EQ(problem, e.problem);
    }
}

} // namespace
