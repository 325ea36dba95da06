// The goals of a search, and the facts about them made once.
#include "solve/goal.h"

namespace solve {

namespace {

// The facts of a target stack, alike for both builds.
void add_target_facts(goal_facts* g)
{
    const target_stack& target = *g->target;
    for (int y = 0; y < grid_height; y++) {
        g->may_fill.rows[y] = target.cells.rows[y] | target.optional.rows[y];
        for (int x = 0; x < grid_width; x++) {
            const char letter = target.letters[y][x];
            g->letters = g->letters || type_of_letter(letter) >= 0;
            for (int type = 0; type < block_type_total; type++) {
                if (letter == '#' || letter == '+' || letter == block_types[type].id) {
                    g->allowed[type].rows[y] |= static_cast<row_bits>(1u << x);
                }
            }
        }
    }
    g->required = target.cells.cell_count();
    g->optional = target.optional.cell_count();
    int first_row = 0;
    while (first_row < grid_height && g->may_fill.rows[first_row] == 0) {
        first_row++;
    }
    g->rows_kept = grid_height - first_row;
}

// Every cell the target requires is filled, and none it leaves empty.
bool cells_as_the_target(const goal_facts& g, const position& p)
{
    for (int y = 0; y < grid_height; y++) {
        if ((g.target->cells.rows[y] & ~p.f.rows[y]) != 0 || (p.f.rows[y] & ~g.may_fill.rows[y]) != 0) {
            return false;
        }
    }
    return true;
}

// Every cell with a letter in the target has that block's type in the kinds.
bool letters_as_the_target(const goal_facts& g, const position& p)
{
    for (int y = 0; y < grid_height; y++) {
        for (int x = 0; x < grid_width; x++) {
            const int type = type_of_letter(g.target->letters[y][x]);
            int kind = 0;
            for (int plane = 0; plane < 3; plane++) {
                kind |= (p.kinds[plane].rows[y] >> x & 1) << plane;
            }
            if (type >= 0 && kind != type + 1) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

goal_facts facts_of(const search_goal& goal)
{
    goal_facts g;
    g.kind = goal.kind;
    g.target = goal.target;
    switch (goal.kind) {
    case goal_kind::perfect_clear:
        break;
    case goal_kind::build:
    case goal_kind::build_with_clears:
        add_target_facts(&g);
        break;
    case goal_kind::clear_rows:
        g.rows_wanted = goal.rows;
        break;
    }
    return g;
}

int rows_to_clear(const goal_facts& g, int cells)
{
    if (cells < g.required) {
        return -1;
    }
    const int most = (cells - g.required) / grid_width;
    return cells - most * grid_width <= g.required + g.optional ? most : -1;
}

bool cells_add_up(const goal_facts& g, int cells, int blocks)
{
    const int total = cells + 4 * blocks;
    switch (g.kind) {
    case goal_kind::perfect_clear:
        return total % grid_width == 0;
    case goal_kind::build:
        return total >= g.required && total <= g.required + g.optional;
    case goal_kind::build_with_clears:
        return rows_to_clear(g, total) >= 0;
    case goal_kind::clear_rows:
        return total >= g.rows_wanted * grid_width; // each row cleared takes 10 cells away
    }
    return false; // every kind returned above
}

// Without clears the letters need no look: every placement went on cells that take its letter.
bool reached(const goal_facts& g, const position& p)
{
    switch (g.kind) {
    case goal_kind::perfect_clear:
        return p.f.empty();
    case goal_kind::build:
        return cells_as_the_target(g, p);
    case goal_kind::build_with_clears:
        return cells_as_the_target(g, p) && (!g.letters || letters_as_the_target(g, p));
    case goal_kind::clear_rows:
        return p.rows_cleared >= g.rows_wanted;
    }
    return false; // every kind returned above
}

// A perfect clear is made by a lock; a stack may stand already.
bool reached_at_the_start(const goal_facts& g, const position& from)
{
    switch (g.kind) {
    case goal_kind::perfect_clear:
    case goal_kind::clear_rows:
        return false;
    case goal_kind::build:
    case goal_kind::build_with_clears:
        return reached(g, from);
    }
    return false; // every kind returned above
}

// Clears move the cells, and only the kinds say which block each cell came from; without clears
// the placements keep to the letters.
bool keeps_kinds(const goal_facts& g)
{
    switch (g.kind) {
    case goal_kind::perfect_clear:
    case goal_kind::build:
    case goal_kind::clear_rows:
        return false;
    case goal_kind::build_with_clears:
        return g.letters;
    }
    return false; // every kind returned above
}

// Only a count of rows depends on how a position was reached: the same playfield may come with
// more rows cleared after more blocks.
bool counts_rows(const goal_facts& g)
{
    switch (g.kind) {
    case goal_kind::perfect_clear:
    case goal_kind::build:
    case goal_kind::build_with_clears:
        return false;
    case goal_kind::clear_rows:
        return true;
    }
    return false; // every kind returned above
}

} // namespace solve
