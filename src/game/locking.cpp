// Locking a block into the stack, clearing full rows, scoring, and the block cycle.
#include "game/game.h"

#include <algorithm>
#include <cstring>

namespace {

row_bits& row_mask(int32_t y)
{
    return stack_rows[static_cast<size_t>(y + mask_rows_outside)];
}

void empty_row(int32_t y)
{
    for (int32_t x = 0; x < grid_width; x++) {
        grid[x + y * grid_width] = empty_color;
    }
    row_mask(y) = empty_row_bits;
}

// Each occupied cell of the matrix takes the block's colour, whatever was there.
void stamp_cell_by_cell()
{
    for (int32_t r = 0; r < max_block_width; r++) {
        for (int32_t c = 0; c < max_block_width; c++) {
            if (main_block.cells[r * max_block_width + c] != 0) {
                grid[(main_block.x + c) + (main_block.y + r) * grid_width] = main_block.color;
            }
        }
    }
}

// A cell of the matrix, by its bit in main_block_rows, as an offset in grid from the cell
// under the matrix's top-left corner.
constexpr auto grid_offset_of_bit = [] {
    std::array<ptrdiff_t, max_block_width * mask_lane_bits> offsets{};
    for (int32_t bit = 0; bit < max_block_width * mask_lane_bits; bit++) {
        offsets[static_cast<size_t>(bit)] = bit % mask_lane_bits + bit / mask_lane_bits * grid_width;
    }
    return offsets;
}();

// Four rows as one word have row r in bits 16 r to 16 r + 15. For a word with nothing but the
// lowest bit of each lane, bit r of the result is lane r's: one multiplication moves lane r's
// bit to bit 48 + r, where no other product lands.
uint32_t lane_bits_to_rows(uint64_t lowest_bits)
{
    return static_cast<uint32_t>((lowest_bits * 0x0001000200040008) >> 48) & matrix_row_bits;
}

constexpr uint64_t lowest_bit_of_lanes = 0x0001000100010001;
constexpr uint64_t highest_bit_of_lanes = 0x8000800080008000;

// Bit r set when matrix row r of `shape` holds a cell.
uint32_t rows_of_shape(uint64_t shape)
{
    uint64_t any = shape | shape >> 2;
    any |= any >> 1;
    return lane_bits_to_rows(any & lowest_bit_of_lanes);
}

// Bit r set when row r of the four is solid_row. Walls are always set, so a lane of the
// complement is below 0x2000 and adding 0x7FFF sets its top bit exactly when it is not zero.
uint32_t solid_rows_of(uint64_t four_rows)
{
    const uint64_t gaps = ~four_rows;
    const uint64_t some_gap = (gaps + (highest_bit_of_lanes - lowest_bit_of_lanes)) & highest_bit_of_lanes;
    return lane_bits_to_rows((~some_gap & highest_bit_of_lanes) >> (mask_lane_bits - 1));
}

// The same as stamp_cell_by_cell, through the masks: the block's cells are its mask's bits, and
// its four rows go into the row masks with one OR. A block reaching outside the playfield
// (only code that put it there itself can make one) is stamped cell by cell and the masks are
// made again.
void stamp_main_block()
{
    const int32_t x = main_block.x;
    const int32_t y = main_block.y;
    const uint64_t shape = main_block_rows;
    if (shape == 0) {
        return; // a block without cells leaves the grid as it is
    }
    if (shape_blocked_at(walls_only_rows, shape, x, y) != 0) {
        stamp_cell_by_cell();
        rebuild_fast_form();
        return;
    }
    const ptrdiff_t corner = x + y * grid_width;
    for (uint64_t cells = shape; cells != 0; cells &= cells - 1) {
        grid[corner + grid_offset_of_bit[static_cast<size_t>(std::countr_zero(cells))]] = main_block.color;
    }
    row_bits* four_rows = &stack_rows[static_cast<size_t>(y + mask_rows_outside)];
    uint64_t bits = 0;
    std::memcpy(&bits, four_rows, sizeof bits);
    bits |= shape << (x + mask_wall_width);
    std::memcpy(four_rows, &bits, sizeof bits);
    // Rows of the block, shifted past the rows outside and back, since y can be as low as -3.
    const uint32_t rows = rows_of_shape(shape);
    filled_rows |= rows << (y + mask_rows_outside) >> mask_rows_outside;
    full_rows |= (solid_rows_of(bits) & rows) << (y + mask_rows_outside) >> mask_rows_outside;
}

// True when an empty row lies below a row that holds cells: the filled rows are not one run
// that ends at the bottom row.
bool rows_to_compact()
{
    return ((filled_rows + (filled_rows & (0u - filled_rows))) & playfield_row_bits) != 0;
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
    CHECK_FAST_FORM("lock_block");
    stamp_main_block();
    blocks_locked = wrapping_add(blocks_locked, 1);
    clear_full_rows();
    if (lines_cleared_last > 0) {
        compact_rows();
    }
    next_block_type();
    spawn_block();
}

// Every full row is emptied; the masks know which rows are full.
void clear_full_rows()
{
    CHECK_FAST_FORM("clear_full_rows");
    lines_cleared = 0;
    if (full_rows == 0) {
        combo = 0; // the counters of a lock that clears nothing: no points, nothing else changes
        return;
    }
    for (uint32_t rows = full_rows; rows != 0; rows &= rows - 1) {
        const int32_t y = std::countr_zero(rows);
        empty_row(y);
        filled_rows &= ~(1u << y);
        lines_cleared++;
    }
    full_rows = 0;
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

// Every non-empty row moves down onto the lowest empty row not yet filled, bottom row first,
// emptying its old place: what searching upward from every empty row gives, the non-empty rows
// below all empty rows, in their order. Once the game has cleared a row this runs at every
// lock, so the masks say first whether any row would move; rows that move go a run at a time.
void compact_rows()
{
    CHECK_FAST_FORM("compact_rows");
    if (!rows_to_compact()) {
        return;
    }
    // The run of filled rows on the bottom row stays where it is; above it, each run of filled
    // rows moves down as one onto the lowest row not yet filled.
    int32_t target = grid_height - 1 - std::countl_one(filled_rows << (32 - grid_height));
    uint32_t left = filled_rows & ((1u << (target + 1)) - 1);
    uint32_t full_after = full_rows & ~left;
    while (left != 0) {
        const int32_t bottom = 31 - std::countl_zero(left);
        const int32_t run = std::countl_one(left << (31 - bottom));
        const int32_t top = bottom - run + 1;
        const int32_t drop = target - bottom;
        std::memmove(&grid[(top + drop) * grid_width], &grid[top * grid_width], sizeof grid[0] * grid_width * run);
        std::memmove(&row_mask(top + drop), &row_mask(top), sizeof(row_bits) * run);
        const int32_t emptied = std::min(drop, run); // rows of the run's old place the run left
        std::fill(&grid[top * grid_width], &grid[(top + emptied) * grid_width], empty_color);
        std::fill(&row_mask(top), &row_mask(top) + emptied, empty_row_bits);
        const uint32_t run_bits = ((1u << run) - 1) << top;
        full_after |= (full_rows & run_bits) << drop;
        left &= ~run_bits;
        target -= run;
    }
    filled_rows = playfield_row_bits & ~((1u << (target + 1)) - 1);
    full_rows = full_after;
}

void next_block_type()
{
    if (block_type_count == 1) {
        return;
    }
    block_type = (block_type + 1) % block_type_count;
}
