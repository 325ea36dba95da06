// The fast form beside the game's state (see game.h): making it from the state, and checking
// it against the state.
#include "game/game.h"

#include <cstdio>
#include <cstdlib>

// Holds bit masks derived from the grid and the main block, with a flag relating temp_block to
// main_block, and tests them against the state they came from. Rebuilding stores what
// masks_of_state works out from scratch, and checking compares the stored values with a new
// result, so both follow one definition.
stack_masks stack_rows = walls_only_rows;
uint32_t filled_rows;
uint32_t full_rows;
uint64_t main_block_rows;
int32_t temp_block_differs_only_in_place;

namespace {

row_bits bits_of_grid_row(int32_t y)
{
    row_bits bits = empty_row_bits;
    for (int32_t x = 0; x < grid_width; x++) {
        if (grid[x + y * grid_width] != empty_color) {
            // Column 0 lands just above the lowest mask_wall_width bits, which stay as
            // empty_row_bits has them.
            bits = static_cast<row_bits>(bits | 1u << (x + mask_wall_width));
        }
    }
    return bits;
}

struct masks {
    stack_masks rows;
    uint32_t filled;
    uint32_t full;
    uint64_t block;

    bool operator==(const masks&) const = default;
};

masks masks_of_state()
{
    masks made{walls_only_rows, 0, 0, rows_of_cells(main_block.cells)};
    for (int32_t y = 0; y < grid_height; y++) {
        const row_bits bits = bits_of_grid_row(y);
        // Only the playfield's rows are replaced; those outside keep their walls_only_rows values.
        made.rows[static_cast<size_t>(y + mask_rows_outside)] = bits;
        // Bit y stands for grid row y: if only row 19 holds cells, filled is 0x80000, and full
        // gets that bit too once no gap is left.
        made.filled |= bits != empty_row_bits ? 1u << y : 0;
        made.full |= bits == solid_row ? 1u << y : 0;
    }
    return made;
}

// Giving a copy temp_block's position first leaves the comparison to find differences in anything
// but place.
bool temp_block_is_main_block_elsewhere()
{
    block moved = main_block;
    moved.x = temp_block.x;
    moved.y = temp_block.y;
    return moved == temp_block;
}

} // namespace

void rebuild_fast_form()
{
    const masks made = masks_of_state();
    stack_rows = made.rows;
    filled_rows = made.filled;
    full_rows = made.full;
    main_block_rows = made.block;
    temp_block_differs_only_in_place = temp_block_is_main_block_elsewhere();
}

// A flag of 1 is a claim that must hold now; any value other than 0 or 1 fails.
bool fast_form_matches()
{
    const bool same_masks = masks_of_state() == masks{stack_rows, filled_rows, full_rows, main_block_rows};
    // 0 is always true to the state: it only costs a whole copy.
    return same_masks && (temp_block_differs_only_in_place == 0 ||
                          (temp_block_differs_only_in_place == 1 && temp_block_is_main_block_elsewhere()));
}

void check_fast_form(const char* where)
{
    if (!fast_form_matches()) {
        std::fprintf(stderr,
                     "rules: %s: the fast form differs from the game's state (code that writes grid, main_block "
                     "or temp_block must call rebuild_fast_form() after)\n",
                     where);
        std::abort();
    }
}
