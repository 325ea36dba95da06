// A position between commands: the rules' state that the search carries from turn to turn.
#include "solve/position.h"

#include <algorithm>

namespace solve {

namespace {

// A held block as the search keeps it: where it comes back, turned as it was held.
piece held_piece(const piece& p)
{
    piece held = spawned_piece(p.type);
    held.turns = p.turns;
    return held;
}

bool at_spawn_place(const piece& p)
{
    const piece spawned = spawned_piece(p.type);
    return p.x == spawned.x && p.y == spawned.y;
}

} // namespace

int8_t next_type(int8_t type, int8_t count)
{
    return count == 1 ? type : static_cast<int8_t>((type + 1) % count);
}

position position_of_rules()
{
    position p;
    p.f = field_of_grid();
    p.active = piece_of_block(main_block);
    p.block_type = static_cast<int8_t>(block_type);
    p.type_count = static_cast<int8_t>(block_type_count);
    p.hold_used = hold_used != 0;
    if (p.hold_used) {
        p.held = held_piece(piece_of_block(hold_block));
    }
    p.compacting = lines_cleared_last > 0;
    for (int y = 0; y < grid_height; y++) {
        for (int x = 0; x < grid_width; x++) {
            const int kind = type_of_color(grid[x + y * grid_width]) + 1;
            for (int plane = 0; plane < 3; plane++) {
                p.kinds[plane].rows[y] |= static_cast<row_bits>((kind >> plane & 1) << x);
            }
        }
    }
    return p;
}

position start_of_game(int32_t first_type, int32_t type_count)
{
    position p;
    p.block_type = static_cast<int8_t>(first_type);
    p.type_count = static_cast<int8_t>(type_count);
    p.active = spawned_piece(first_type);
    return p;
}

// As hold_current_block: the first hold takes the next block of the cycle; later ones swap,
// and the block from hold comes back at its spawn place, turned as it was held.
position after_hold(const position& p)
{
    position q = p;
    q.held = held_piece(p.active);
    if (!p.hold_used) {
        q.block_type = next_type(p.block_type, p.type_count);
        q.active = spawned_piece(q.block_type);
        q.hold_used = true;
    } else {
        q.active = p.held;
    }
    return q;
}

position after_holds(const position& p, int holds)
{
    position q = p;
    for (int i = 0; i < holds; i++) {
        q = after_hold(q);
    }
    return q;
}

int after_lock(position* p, const cells& c)
{
    const int cleared = lock_cells(&p->f, c, &p->compacting);
    p->rows_cleared = static_cast<int8_t>(std::min(most_rows_counted, p->rows_cleared + cleared));
    p->block_type = next_type(p->block_type, p->type_count);
    p->active = spawned_piece(p->block_type);
    return cleared;
}

// The planes go through the same stamp, clear and compaction as the cells.
void after_lock_keeping_kinds(position* p, const cells& c)
{
    const int kind = p->active.type + 1;
    field with_block = p->f;
    for (int r = 0; r < max_block_width; r++) {
        const int y = c.top + r;
        if (y >= 0 && y < grid_height) {
            with_block.rows[y] |= c.rows[r];
            for (int plane = 0; plane < 3; plane++) {
                if ((kind >> plane & 1) != 0) {
                    p->kinds[plane].rows[y] |= c.rows[r];
                }
            }
        }
    }
    after_lock(p, c);
    if (!p->compacting) {
        return; // nothing cleared, and nothing moves before the first clear
    }
    for (field& plane : p->kinds) {
        field next;
        int to = grid_height - 1;
        for (int y = grid_height - 1; y >= 0; y--) {
            if (with_block.rows[y] != 0 && with_block.rows[y] != full_row) {
                next.rows[to--] = plane.rows[y];
            }
        }
        plane = next;
    }
}

bool can_hold_twice(const position& p, bool hold)
{
    return hold && !at_spawn_place(p.active);
}

int blocks_to_come(const position& p, int left, bool hold, piece* out)
{
    int n = 0;
    out[n++] = p.active;
    if (hold && p.hold_used) {
        out[n++] = p.held;
    }
    int8_t type = p.block_type;
    while (n < left + (hold ? 1 : 0)) {
        type = next_type(type, p.type_count);
        out[n++] = spawned_piece(type);
    }
    return n;
}

} // namespace solve
