// Locking a block into the stack, clearing full rows, scoring, and the block cycle.
#include "game/game.h"

namespace {

int32_t occupied_in_row(int32_t y)
{
    int32_t count = 0;
    for (int32_t x = 0; x < grid_width; x++) {
        if (grid[x + y * grid_width] != empty_color) {
            count++;
        }
    }
    return count;
}

void empty_row(int32_t y)
{
    for (int32_t x = 0; x < grid_width; x++) {
        grid[x + y * grid_width] = empty_color;
    }
}

// Points for a clear of 1 to 4 rows: [rows][bonus?][back-to-back?]. A bonus clear is a
// four-row clear or any clear while the last successful move or turn was a turn.
constexpr int32_t clear_points[5][2][2] = {
    {{0, 0}, {0, 0}},           {{100, 100}, {800, 1200}},  {{300, 300}, {1200, 1800}},
    {{500, 500}, {1600, 2400}}, {{800, 1200}, {800, 1200}},
};

// Counters that a long enough replay can drive past 2^31 wrap as 32-bit ints instead of
// overflowing.
int32_t wrapping_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

void lock_block()
{
    for (int32_t r = 0; r < max_block_width; r++) {
        for (int32_t c = 0; c < max_block_width; c++) {
            if (main_block.cells[r * max_block_width + c] != 0) {
                grid[(main_block.x + c) + (main_block.y + r) * grid_width] = main_block.color;
            }
        }
    }
    blocks_locked = wrapping_add(blocks_locked, 1);
    clear_full_rows();
    if (lines_cleared_last > 0) {
        compact_rows();
    }
    next_block_type();
    spawn_block();
}

void clear_full_rows()
{
    lines_cleared = 0;
    for (int32_t y = grid_height - 1; y >= 0; y--) {
        if (occupied_in_row(y) == grid_width) {
            empty_row(y);
            lines_cleared++;
        }
    }
    lines_cleared_total = wrapping_add(lines_cleared_total, lines_cleared);
    combo = lines_cleared != 0 ? wrapping_add(combo, 1) : 0;
    add_score();
    if (lines_cleared != 0) {
        lines_cleared_last = lines_cleared;
    }
}

void add_score()
{
    if (lines_cleared == 0) {
        return;
    }
    const int32_t bonus = lines_cleared == 4 || last_move_spin == 1;
    score = wrapping_add(score, clear_points[lines_cleared][bonus][back_to_back > 0]);
    back_to_back = bonus ? wrapping_add(back_to_back, 1) : 0;
}

// Bottom row first, each non-empty row moves down onto the lowest empty row not yet filled,
// emptying its old place. One pass gives what searching upward from every empty row gives:
// the non-empty rows below all empty rows, in their order.
void compact_rows()
{
    int32_t target = grid_height - 1; // the lowest row not yet filled
    for (int32_t y = grid_height - 1; y >= 0; y--) {
        if (occupied_in_row(y) == 0) {
            continue;
        }
        if (y != target) {
            for (int32_t x = 0; x < grid_width; x++) {
                grid[x + target * grid_width] = grid[x + y * grid_width];
                grid[x + y * grid_width] = empty_color;
            }
        }
        target--;
    }
}

void next_block_type()
{
    if (block_type_count == 1) {
        return;
    }
    block_type = (block_type + 1) % block_type_count;
}
