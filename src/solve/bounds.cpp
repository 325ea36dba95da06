// The lower bound of the bytes still needed: each block must come down to where its cells go,
// turn, and go aside to the columns still to fill.
#include "solve/bounds.h"

#include "input/commands.h"
#include "solve/prunes.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace solve {

// What the bounds below count on (fewest_to_reach, kick_gain, moves_aside and the joint bound):
// a command moves the block down one row at most, and aside one column at most, and only a T's
// kicked turn goes two rows down (shifts go one way, turns a quarter: see placements.cpp and
// the list of commands).
static_assert(most_rows_down_by_a_shift() <= 1 && most_rows_down_by_a_kick() <= 2,
              "the bounds count on moves of one row down, and kicks of two");
static_assert(most_columns_aside_by_a_shift() <= 1, "the bounds count on moves of one column aside");

namespace {

// The lowest a block's top cell can sit in its matrix, over its turns.
int deepest_top_row(int type)
{
    static const std::array<int, block_type_total> deepest = [] {
        std::array<int, block_type_total> of{};
        for (int t = 0; t < block_type_total; t++) {
            for (int turns = 0; turns < 4; turns++) {
                of[static_cast<size_t>(t)] = std::max<int>(of[static_cast<size_t>(t)], shape_of(t, turns).top_row);
            }
        }
        return of;
    }();
    return deepest[static_cast<size_t>(type)];
}

// The fewest commands that can lock a block with its top cell on row `lowest_top` or lower:
// a command moves the matrix down at most one row, and the lock is one more. Only a T's kicked
// turn goes two rows down, and only next to the stack: a kick tries two rows lower only when one
// row lower is blocked, and above `stack_top` (the first row with a cell) only the walls block,
// alike on every row.
int fewest_to_reach(const piece& p, int lowest_top, int stack_top)
{
    const int rows = std::max(0, lowest_top - deepest_top_row(p.type) - p.y);
    if (block_types[p.type].id != 'T') {
        return rows + 1;
    }
    const int one_by_one = std::clamp(stack_top - 4 - p.y, 0, rows);
    return one_by_one + (rows - one_by_one + 1) / 2 + 1;
}

// The matrix columns a type's cells can take, over its turns.
row_bits columns_of_type(int type)
{
    static const std::array<row_bits, block_type_total> columns = [] {
        std::array<row_bits, block_type_total> of{};
        for (int t = 0; t < block_type_total; t++) {
            for (int turns = 0; turns < 4; turns++) {
                for (const row_bits row : shape_rows(t, turns)) {
                    of[static_cast<size_t>(t)] |= row;
                }
            }
        }
        return of;
    }();
    return columns[static_cast<size_t>(type)];
}

// The fewest moves aside, and turns when `with_turns`, that give a block a cell in `column`, from
// where it stands. A T's kick moves it aside within a turn, so for a T this says nothing. Made
// once for every type, turn and column from the block's matrix column.
int fewest_aside(const piece& p, int column, bool with_turns = true)
{
    constexpr int span = grid_width + 2 * max_block_width; // column - x from -max_block_width on
    struct table {
        int8_t value[2][block_type_total][4][span];
    };
    static const table fewest = [] {
        table t{};
        for (int turning_counts = 0; turning_counts < 2; turning_counts++) {
            for (int type = 0; type < block_type_total; type++) {
                for (int from = 0; from < 4; from++) {
                    for (int offset = 0; offset < span; offset++) {
                        int best = 0;
                        if (block_types[type].id != 'T') {
                            best = INT8_MAX;
                            for (int turns = 0; turns < 4; turns++) {
                                const int quarter_turns = (turns - from + 4) % 4;
                                const int turning = turning_counts ? std::min(quarter_turns, 4 - quarter_turns) : 0;
                                row_bits columns = 0;
                                for (const row_bits row : shape_rows(type, turns)) {
                                    columns |= row;
                                }
                                for (int c = 0; c < max_block_width; c++) {
                                    if ((columns >> c & 1) != 0) {
                                        best = std::min(best, turning + std::abs(offset - max_block_width - c));
                                    }
                                }
                            }
                        }
                        t.value[turning_counts][type][from][offset] = static_cast<int8_t>(best);
                    }
                }
            }
        }
        return t;
    }();
    const int offset = std::clamp(column - p.x + max_block_width, 0, span - 1);
    return fewest.value[with_turns ? 1 : 0][p.type][p.turns][offset];
}

// The lowest row a block's matrix can stand at: its lowest cell on the floor.
int deepest_row(int type)
{
    int highest_bottom = max_block_width;
    for (int turns = 0; turns < 4; turns++) {
        highest_bottom = std::min<int>(highest_bottom, shape_of(type, turns).bottom_row);
    }
    return grid_height - 1 - highest_bottom;
}

// What a block's turn adds to the joint bound of cells_bound, in quarters of a command: for every
// block but the T, the fewest turns from `turns` to some turn, 4 each, less the matrix rows of its
// cells; a T turns within its kicks, so for it only the rows.
int turn_term(int type, int turns)
{
    struct table {
        int value[block_type_total][4];
    };
    static const table terms = [] {
        table t{};
        for (int type_of = 0; type_of < block_type_total; type_of++) {
            for (int from = 0; from < 4; from++) {
                int best = INT32_MAX;
                for (int to = 0; to < 4; to++) {
                    const int quarter_turns = (to - from + 4) % 4;
                    const int turning = block_types[type_of].id == 'T' ? 0 : std::min(quarter_turns, 4 - quarter_turns);
                    int rows = 0;
                    for (const auto& cell : shape_of(type_of, to).cells) {
                        rows += cell[0];
                    }
                    best = std::min(best, 4 * turning - rows);
                }
                t.value[type_of][from] = best;
            }
        }
        return t;
    }();
    return terms.value[type][turns];
}

// A block's part of cells_bound, in quarters of a command: its turns, less its start row, the
// lock, less what kicks can gain.
int block_term(const piece& p, int stack_top)
{
    return turn_term(p.type, p.turns) + 4 * (1 - p.y) - 4 * kick_gain(p, stack_top);
}

// The rows of the cells the remaining blocks will fill, added up: a lower bound of where their
// cells will be. For a perfect clear those are the empty cells of the rows still to be filled;
// clears move rows down, never up, so the cells are never higher than they are now. For a stack
// without clears, the target's empty cells, and the highest of its optional ones if the blocks
// bring more cells. -1 where nothing is known.
int cells_row_sum(const goal_facts& g, const position& p, int left)
{
    int sum = 0;
    switch (g.kind) {
    case goal_kind::perfect_clear: {
        if (!stacked_from_the_floor(p.f)) {
            return -1;
        }
        const int rows = (p.f.cell_count() + 4 * left) / grid_width;
        for (int y = grid_height - rows; y < grid_height; y++) {
            sum += y * (grid_width - std::popcount(p.f.rows[y]));
        }
        return sum;
    }
    case goal_kind::build: {
        int cells = 4 * left;
        for (int y = 0; y < grid_height; y++) {
            const int required = std::popcount(static_cast<row_bits>(g.target->cells.rows[y] & ~p.f.rows[y]));
            sum += y * required;
            cells -= required;
        }
        for (int y = 0; y < grid_height && cells > 0; y++) {
            const int optional =
                std::min(cells, std::popcount(static_cast<row_bits>(g.target->optional.rows[y] & ~p.f.rows[y])));
            sum += y * optional;
            cells -= optional;
        }
        return sum;
    }
    case goal_kind::build_with_clears:
    case goal_kind::clear_rows:
        return -1;
    }
    return -1; // every kind returned above
}

// Whether the columns of the cells still to fill are known: with clears on the way to a stack
// they are not, as the cells a block fills may be cleared.
bool columns_known(const goal_facts& g)
{
    switch (g.kind) {
    case goal_kind::perfect_clear:
    case goal_kind::build:
        return true;
    case goal_kind::build_with_clears:
    case goal_kind::clear_rows:
        return false;
    }
    return false; // every kind returned above
}

// The moves aside the blocks need to bring their cells over the columns still to fill: every
// block but a T moves aside one column a command, so its 4 cells together move 4 columns, and
// each cell still to fill is at least as far from the columns the blocks start over as its
// distance to them. A T moves aside in its kicks too: the cells a T can take are left out, the
// farthest ones a T's shape can cover. Rounded up, in commands.
MORVAT_COUNTS_CELLS int moves_aside(const goal_facts& g, const position& p, int left, const piece* pieces, int n)
{
    if (!columns_known(g)) {
        return 0;
    }
    // The columns the blocks start over, in any turn (the block in play also back at its spawn
    // place, where two holds bring it).
    int low = grid_width, high = -1, kicking = 0;
    auto starts_over = [&](const piece& at) {
        const row_bits columns = columns_of_type(at.type);
        low = std::min(low, at.x + std::countr_zero(columns));
        high = std::max(high, at.x + 15 - std::countl_zero(columns));
    };
    for (int i = 0; i < n; i++) {
        kicking += block_types[pieces[i].type].id == 'T';
        starts_over(pieces[i]);
    }
    starts_over(spawned_piece(p.active.type));
    if (std::min(kicking, left) == left) {
        return 0; // T blocks can take every cell
    }
    auto distance = [&](int x) { return x < low ? low - x : x > high ? x - high : 0; };
    std::array<row_bits, grid_width> at_distance{}; // the columns at each distance
    int farthest_t = 0;
    for (int x = 0; x < grid_width; x++) {
        at_distance[static_cast<size_t>(distance(x))] |= static_cast<row_bits>(1u << x);
        // A T upright in this column with its point into the next, or lying across three.
        const int side = std::max(x > 0 ? distance(x - 1) : 0, x + 1 < grid_width ? distance(x + 1) : 0);
        farthest_t = std::max(farthest_t, 3 * distance(x) + side);
    }
    auto distances = [&](row_bits open) {
        int sum = 0;
        for (int d = 1; d < grid_width; d++) {
            sum += d * std::popcount(static_cast<row_bits>(open & at_distance[static_cast<size_t>(d)]));
        }
        return sum;
    };
    int total = 0; // the distances of the cells still to fill
    switch (g.kind) {
    case goal_kind::perfect_clear: {
        const int rows = (p.f.cell_count() + 4 * left) / grid_width;
        for (int y = grid_height - rows; y < grid_height; y++) {
            total += distances(static_cast<row_bits>(~p.f.rows[y] & full_row));
        }
        break;
    }
    case goal_kind::build:
        for (int y = 0; y < grid_height; y++) {
            total += distances(static_cast<row_bits>(g.target->cells.rows[y] & ~p.f.rows[y]));
        }
        break;
    case goal_kind::build_with_clears:
    case goal_kind::clear_rows:
        break; // returned above
    }
    return std::max(0, total - std::min(kicking, left) * farthest_t + 3) / 4;
}

// The columns with a cell that a block must still fill: the empty cells of filled rows (every
// one must be full before the playfield can be empty), or every column when a row still empty
// must fill too; for a stack, the target's empty cells. Rows cleared keep the columns.
row_bits columns_to_fill(const goal_facts& g, const position& p, int left)
{
    row_bits needed = 0;
    switch (g.kind) {
    case goal_kind::perfect_clear:
        for (int y = 0; y < grid_height; y++) {
            if (p.f.rows[y] != 0) {
                needed |= static_cast<row_bits>(~p.f.rows[y] & full_row);
            }
        }
        if (p.f.filled_row_count() < (p.f.cell_count() + 4 * left) / grid_width) {
            needed = full_row;
        }
        return needed;
    case goal_kind::build:
        for (int y = 0; y < grid_height; y++) {
            needed |= static_cast<row_bits>(g.target->cells.rows[y] & ~p.f.rows[y]);
        }
        return needed;
    case goal_kind::build_with_clears:
    case goal_kind::clear_rows:
        return 0;
    }
    return 0; // every kind returned above
}

} // namespace

// A kick of two rows is tried only where the turned T one row lower is blocked, so its matrix
// stands at most 3 rows above the stack's top at `stack_top`, and each goes two rows lower, down
// to the T's deepest row. A move up lets it kick through the same rows again, but costs the move
// up and then one more row down: more than the kick gains.
int kick_gain(const piece& p, int stack_top)
{
    if (block_types[p.type].id != 'T') {
        return 0;
    }
    return std::max(0, deepest_row(p.type) - std::max<int>(p.y, stack_top - 3)) / 2;
}

// Each of the blocks of the next `left` turns needs at least fewest_to_reach commands: the
// cheapest `left` of them (or left - 1 once one is chosen) bound the bytes. For all `left` of
// them there is a stronger one: a block that moves down one row a command (every block but a T
// near the stack) needs as many commands as its matrix goes down, and the cells they fill
// together have rows that add up to at least cells_row_sum; with the turns each needs and the
// lock, in quarters of a command, that is block_term.
bytes_bounds bounds_of(const goal_facts& g, const position& p, int left, int lowest_top, bool hold, cover_memo* memo)
{
    const int stack_top = first_filled_row(p.f);
    const int later_stack_top = std::min(stack_top, lowest_top); // the stack may grow up to there
    piece pieces[most_blocks_to_come];
    int costs[most_blocks_to_come];
    const int n = blocks_to_come(p, left, hold, pieces);
    const bool twice = can_hold_twice(p, hold);
    const piece respawned = twice ? after_holds(p, 2).active : p.active;
    for (int i = 0; i < n; i++) {
        costs[i] = fewest_to_reach(pieces[i], lowest_top, i == 0 ? stack_top : later_stack_top);
    }
    if (twice) {
        costs[0] = std::min(costs[0], 2 + fewest_to_reach(respawned, lowest_top, stack_top));
    }
    // The cheapest costs, smallest first: the first left - 1 bound the blocks after this one,
    // which may leave the outer columns to this turn's block.
    std::sort(costs, costs + n);
    bytes_bounds bounds;
    for (int i = 0; i < std::min(left - 1, n); i++) {
        bounds.after_this += costs[i];
    }
    int bound = bounds.after_this + (left >= 1 && left <= n ? costs[left - 1] : 0);
    // Where the blocks' columns can be set against the cells each column needs (a perfect clear
    // on a stack from the floor), that bound counts everything the joint bound and the moves
    // aside below count, each block at once: they never came out above it.
    const int cover = g.kind == goal_kind::perfect_clear ? cover_bound(p, left, hold, later_stack_top, memo) : 0;
    if (cover > 0) {
        bounds.all = std::max(bound, cover);
        return bounds;
    }
    int terms[most_blocks_to_come];
    for (int i = 0; i < n; i++) {
        terms[i] = block_term(pieces[i], i == 0 ? stack_top : later_stack_top);
    }
    if (twice) {
        terms[0] = std::min(terms[0], 8 + block_term(respawned, stack_top));
    }
    const int row_sum = cells_row_sum(g, p, left);
    const int joint =
        row_sum < 0 ? 0 : std::max(0, row_sum + sum_of_extremes(terms, n, std::min(left, n), false) + 3) / 4;
    // Some block must reach the leftmost column still to fill, and another (no block is 5 wide)
    // the rightmost: moves aside (and turns, which the joint bound counts already) on top of
    // the moves down.
    const row_bits needed = columns_to_fill(g, p, left);
    if (needed == 0) {
        bounds.all = std::max(bound, joint);
        return bounds;
    }
    const int leftmost = std::countr_zero(needed);
    const int rightmost = grid_width - 1 - std::countl_zero(static_cast<row_bits>(needed << (16 - grid_width)));
    auto fewest_to_column = [&](int column, bool with_turns) {
        int fewest = INT32_MAX;
        for (int i = 0; i < n; i++) {
            fewest = std::min(fewest, fewest_aside(pieces[i], column, with_turns));
        }
        if (twice) {
            fewest = std::min(fewest, 2 + fewest_aside(respawned, column, with_turns));
        }
        return fewest;
    };
    const bool both_sides = rightmost - leftmost >= max_block_width && left >= 2;
    bound += fewest_to_column(leftmost, true) + (both_sides ? fewest_to_column(rightmost, true) : 0);
    const int outer_columns = fewest_to_column(leftmost, false) + (both_sides ? fewest_to_column(rightmost, false) : 0);
    bounds.all = std::max(bound, joint + std::max(outer_columns, moves_aside(g, p, left, pieces, n)));
    return bounds;
}

} // namespace solve
