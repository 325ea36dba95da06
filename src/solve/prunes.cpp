// The search's exact prunes: the rows a block may still lock in, the cells a stack's blocks may
// take, and the positions from which the goal cannot be reached.
#include "solve/prunes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace solve {

namespace {

// How far a block can tip the balance of cells in even and odd columns (a full row has five of
// each): an upright I by 4, an upright T, a J or an L by 2, the others not at all.
constexpr int most_column_imbalance = 4;

int column_imbalance(int type)
{
    switch (block_types[type].id) {
    case 'I':
        return most_column_imbalance;
    case 'T':
    case 'J':
    case 'L':
        return 2;
    default:
        return 0;
    }
}

MORVAT_COUNTS_CELLS int odd_minus_even_cells(const field& f)
{
    int difference = 0;
    for (const row_bits row : f.rows) {
        difference += std::popcount(static_cast<row_bits>(row & 0b1010101010)) -
                      std::popcount(static_cast<row_bits>(row & 0b0101010101));
    }
    return difference;
}

// The sizes of the 4-connected areas of `open` (cells still to fill: `must` of them required,
// the rest optional) each leave room for a whole number of blocks: a multiple of 4 between the
// required cells of the area and all of its cells.
bool areas_fit_blocks(field open, const field& must)
{
    for (int y = 0; y < grid_height; y++) {
        while (open.rows[y] != 0) {
            int size = 0, required = 0;
            int stack[grid_width * grid_height][2];
            int depth = 0;
            const int x0 = std::countr_zero(open.rows[y]);
            open.rows[y] &= static_cast<row_bits>(~(1u << x0));
            stack[depth][0] = x0;
            stack[depth++][1] = y;
            while (depth > 0) {
                depth--;
                const int x = stack[depth][0], yy = stack[depth][1];
                size++;
                required += must.rows[yy] >> x & 1;
                const int around[4][2] = {{x - 1, yy}, {x + 1, yy}, {x, yy - 1}, {x, yy + 1}};
                for (const auto& [ax, ay] : around) {
                    if (ax >= 0 && ax < grid_width && ay >= 0 && ay < grid_height && (open.rows[ay] >> ax & 1) != 0) {
                        open.rows[ay] &= static_cast<row_bits>(~(1u << ax));
                        stack[depth][0] = ax;
                        stack[depth++][1] = ay;
                    }
                }
            }
            if ((required + 3) / 4 * 4 > size) {
                return false;
            }
        }
    }
    return true;
}

// A stack built without clears: the target's cells still open must leave room for whole blocks.
bool room_for_whole_blocks(const goal_facts& g, const position& p)
{
    field open;
    for (int y = 0; y < grid_height; y++) {
        open.rows[y] = g.may_fill.rows[y] & ~p.f.rows[y];
    }
    return areas_fit_blocks(open, g.target->cells);
}

// A stack built with clears: the rows still to clear must add up, and a stack on the floor may
// keep no more filled rows than the target's and those.
bool rows_can_clear(const goal_facts& g, const position& p, int left)
{
    const int clears = rows_to_clear(g, p.f.cell_count() + 4 * left);
    return clears >= 0 && (!stacked_from_the_floor(p.f) || p.f.filled_row_count() <= g.rows_kept + clears);
}

// A perfect clear: every filled row needs its 10 cells, and full rows take as many cells from
// even columns as from odd ones while row clears keep columns: the blocks must make up the
// difference.
bool can_clear_all(const position& p, int left, bool hold)
{
    if (p.f.filled_row_count() * grid_width > p.f.cell_count() + 4 * left) {
        return false;
    }
    // The `left` largest imbalances of the blocks to come, counted by their size.
    piece pieces[most_blocks_to_come];
    const int n = blocks_to_come(p, left, hold, pieces);
    std::array<int, most_column_imbalance + 1> of_size{};
    for (int i = 0; i < n; i++) {
        of_size[static_cast<size_t>(column_imbalance(pieces[i].type))]++;
    }
    int most = 0;
    for (int size = most_column_imbalance, taken = 0; size > 0 && taken < left; size--) {
        const int now = std::min(of_size[static_cast<size_t>(size)], left - taken);
        most += now * size;
        taken += now;
    }
    return std::abs(odd_minus_even_cells(p.f)) <= most;
}

// Rows to clear: the rows still wanted.
int rows_still_to_clear(const goal_facts& g, const position& p)
{
    return std::max(0, g.rows_wanted - p.rows_cleared);
}

} // namespace

int first_filled_row(const field& f)
{
    int y = 0;
    while (y < grid_height && f.rows[y] == 0) {
        y++;
    }
    return y;
}

bool stacked_from_the_floor(const field& f)
{
    return f.filled_row_count() == grid_height - first_filled_row(f);
}

int lowest_top_row(const goal_facts& g, const position& p, int left)
{
    switch (g.kind) {
    case goal_kind::build:
        for (int y = 0; y < grid_height; y++) {
            if ((g.may_fill.rows[y] & ~p.f.rows[y]) != 0) {
                return y;
            }
        }
        return grid_height;
    case goal_kind::perfect_clear:
        if (!stacked_from_the_floor(p.f)) {
            return 0;
        }
        return grid_height - (p.f.cell_count() + 4 * left) / grid_width;
    case goal_kind::build_with_clears:
        if (!stacked_from_the_floor(p.f)) {
            return 0;
        }
        return std::max(0, grid_height - g.rows_kept - std::max(0, rows_to_clear(g, p.f.cell_count() + 4 * left)));
    case goal_kind::clear_rows:
        if (!stacked_from_the_floor(p.f)) {
            return 0;
        }
        return std::max(0, grid_height - (p.f.cell_count() + 4 * left - 9 * rows_still_to_clear(g, p)));
    }
    return 0; // every kind returned above
}

bool placement_allowed(const goal_facts& g, const field& f, int type, const cells& c)
{
    switch (g.kind) {
    case goal_kind::perfect_clear:
    case goal_kind::build_with_clears:
    case goal_kind::clear_rows:
        return true;
    case goal_kind::build:
        break;
    }
    const field& may = g.allowed[type];
    for (int r = 0; r < max_block_width; r++) {
        const int y = c.top + r;
        if (c.rows[r] != 0 &&
            (y >= grid_height || (c.rows[r] & ~may.rows[y]) != 0 || (f.rows[y] | c.rows[r]) == full_row)) {
            return false;
        }
    }
    return true;
}

bool worth_going_on(const goal_facts& g, const position& p, int left, bool hold)
{
    switch (g.kind) {
    case goal_kind::perfect_clear:
        return can_clear_all(p, left, hold);
    case goal_kind::build:
        return room_for_whole_blocks(g, p);
    case goal_kind::build_with_clears:
        return rows_can_clear(g, p, left);
    case goal_kind::clear_rows:
        return p.f.cell_count() + 4 * left >= rows_still_to_clear(g, p) * grid_width &&
               (!stacked_from_the_floor(p.f) ||
                p.f.filled_row_count() <= p.f.cell_count() + 4 * left - 9 * rows_still_to_clear(g, p));
    }
    return false; // every kind returned above
}

int sum_of_extremes(int* values, int n, int count, bool largest)
{
    std::sort(values, values + n);
    int sum = 0;
    for (int i = 0; i < count; i++) {
        sum += values[largest ? n - 1 - i : i];
    }
    return sum;
}

} // namespace solve
