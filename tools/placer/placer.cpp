/*
 * Rates where a block could land, either on a bit-mask copy of the playfield or by playing
 * commands through the game's own rules. On the copy, orientations_of turns the block, fits tests
 * a position, and features_after_landing stamps it, clears full rows and measures the rest, which
 * weighted_score reduces to one number. The other path, place_best_turn_and_shift, changes the
 * live game on each try and returns to a snapshot before the next. Its rating callback can measure
 * the resulting stack with features_of_playfield.
 */
#include "placer/placer.h"

#include "input/input.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace placer {

// ---------------------------------------------------------------- the bit model

board read_board()
{
    board b{};
    // The padding rows above and below stay all ones, so a matrix row hanging past the top or the
    // floor collides in fits like any filled row.
    for (int y = -row_pad; y < grid_height + row_pad; y++) {
        uint32_t row = ~0u;
        if (y >= 0 && y < grid_height) {
            row = ~inside_mask;
            for (int x = 0; x < grid_width; x++) {
                if (grid[x + y * grid_width] != empty_color) {
                    row |= 1u << (x + wall_left);
                }
            }
        }
        b.rows[y + row_pad] = row;
    }
    return b;
}

namespace {

// The masks must be rebuilt whenever cells changes, because fits and features_after_landing read
// only row_bits.
void index_rows(shape& s)
{
    for (int r = 0; r < max_block_width; r++) {
        s.row_bits[r] = 0;
        for (int c = 0; c < max_block_width; c++) {
            if (s.cells[r * max_block_width + c] != 0) {
                s.row_bits[r] |= 1u << c;
            }
        }
    }
}

// The game's clockwise quarter turn of the top-left width x width square.
shape turned_clockwise(const shape& from, int width)
{
    shape to = from;
    for (int r = 0; r < width; r++) {
        for (int c = 0; c < width; c++) {
            // With width 3, row 0, column 2 is taken from row 0, column 0: the top-left corner
            // moves to the top right. Cells outside the square keep the values copied from the
            // source.
            to.cells[r * max_block_width + c] = from.cells[(width - 1 - c) * max_block_width + r];
        }
    }
    index_rows(to);
    return to;
}

// Number of set bits among the playfield's columns and the right wall.
struct bit_counts {
    uint8_t of[1u << (grid_width + 1)];
    constexpr bit_counts() : of()
    {
        for (uint32_t v = 1; v < (1u << (grid_width + 1)); v++) {
            // Each count builds on a smaller index already filled: of[6] is of[3] + 0 = 2.
            of[v] = static_cast<uint8_t>(of[v >> 1] + (v & 1));
        }
    }
};
constexpr bit_counts bit_count_table;

int cells_in(uint32_t bits)
{
    // Bits below column 0 are shifted out and those beyond the right wall's first bit are masked
    // off, which keeps the index inside the table.
    return bit_count_table.of[(bits >> wall_left) & ((1u << (grid_width + 1)) - 1)];
}

// Transitions, holes and wells of the playfield's rows, top row first.
void measure_rows(const uint32_t (&rows)[grid_height], stack_features& f)
{
    const uint32_t edges = inside_mask | (inside_mask << 1); // every cell and the right wall
    uint32_t covered = 0;
    uint32_t above = ~inside_mask; // the space above the playfield counts as empty
    int well_depth[grid_width] = {};
    uint32_t previous_wells = 0;
    for (int row = 0; row < grid_height; row++) {
        const uint32_t bits = rows[row];
        // Each bit is compared with its left neighbour, and the extra bit in edges compares the
        // last column with the right wall. An empty row therefore gives 2, one at each side.
        f.row_transitions += cells_in((bits ^ (bits << 1)) & edges);
        f.column_transitions += cells_in((bits ^ above) & inside_mask);
        f.holes += cells_in(covered & ~bits & inside_mask);
        covered |= bits & inside_mask;
        const uint32_t well_cells = ~bits & (bits << 1) & (bits >> 1) & inside_mask;
        for (uint32_t left = well_cells; left != 0; left &= left - 1) {
            const int c = __builtin_ctz(left) - wall_left;
            // The depth grows only if the cell directly above was a well cell too; otherwise a new
            // well begins at 1, whatever depth the column held from higher up.
            well_depth[c] = (previous_wells >> (c + wall_left)) & 1 ? well_depth[c] + 1 : 1;
            f.wells += well_depth[c];
        }
        previous_wells = well_cells;
        above = bits;
    }
    f.column_transitions += cells_in(~above & inside_mask); // the floor counts as filled
}

} // namespace

orientations orientations_of(const block& b)
{
    orientations o{};
    std::memcpy(o.turned[0].cells, b.cells, sizeof o.turned[0].cells);
    index_rows(o.turned[0]);
    for (int t = 1; t < 4; t++) {
        o.turned[t] = turned_clockwise(o.turned[t - 1], b.width);
    }
    return o;
}

bool fits(const board& b, const shape& s, int x, int y)
{
    // Shifting by a negative count is undefined, so x below -wall_left is refused first.
    if (x + wall_left < 0) {
        return false;
    }
    for (int r = 0; r < max_block_width; r++) {
        if (s.row_bits[r] != 0 && ((s.row_bits[r] << (x + wall_left)) & b.at(y + r)) != 0) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- rating a landing

double landing_height(int y, int top_row, int bottom_row)
{
    // Dividing by 2.0 keeps the half: matrix rows 0 and 1 with y at grid_height - 2 give 2 - 0.5 =
    // 1.5.
    return grid_height - y - (top_row + bottom_row) / 2.0;
}

stack_features features_after_landing(board b, const shape& s, int x, int y)
{
    int top = max_block_width;
    int bottom = -1;
    for (int r = 0; r < max_block_width; r++) {
        if (s.row_bits[r] != 0) {
            b.rows[y + r + row_pad] |= s.row_bits[r] << (x + wall_left);
            top = std::min(top, r);
            bottom = r;
        }
    }
    stack_features f;
    f.landing_height = landing_height(y, top, bottom);

    // Clear full rows, counting the block's own cells in them.
    uint32_t kept[grid_height]; // top row first
    int kept_count = 0;
    int own_cells_cleared = 0;
    for (int row = 0; row < grid_height; row++) {
        const uint32_t bits = b.at(row);
        if ((bits & inside_mask) == inside_mask) {
            f.rows_cleared++;
            const int r = row - y;
            if (r >= 0 && r < max_block_width) {
                own_cells_cleared += cells_in(s.row_bits[r] << wall_left);
            }
        } else {
            kept[kept_count++] = bits;
        }
    }
    f.eroded_cells = f.rows_cleared * own_cells_cleared;
    uint32_t rows[grid_height];
    const int empty_rows = grid_height - kept_count;
    for (int row = 0; row < grid_height; row++) {
        // Kept rows sink to the floor in order: with two rows cleared, rows 0 and 1 are empty and
        // row 2 takes kept[0].
        rows[row] = row < empty_rows ? ~inside_mask : kept[row - empty_rows];
    }
    measure_rows(rows, f);
    return f;
}

stack_features features_of_playfield()
{
    const board b = read_board();
    uint32_t rows[grid_height];
    std::copy(b.rows + row_pad, b.rows + row_pad + grid_height, rows);
    stack_features f;
    measure_rows(rows, f);
    return f;
}

double weighted_score(const stack_features& f, const feature_weights& w)
{
    // Floating-point sums depend on their order, so regrouping the terms could change the last
    // bits and flip a near tie.
    return w.landing_height * f.landing_height + w.rows_cleared * f.rows_cleared + w.eroded_cells * f.eroded_cells +
           w.row_transitions * f.row_transitions + w.column_transitions * f.column_transitions + w.holes * f.holes +
           w.wells * f.wells;
}

// ---------------------------------------------------------------- trying placements in the rules

bool play_recorded(const std::string& commands)
{
    for (const char c : commands) {
        const int32_t before = move_count;
        carry_out_replayed_byte(static_cast<unsigned char>(c));
        if (move_count != before + 1) {
            // Bytes already carried out stay in effect, so a caller that wants them undone must
            // restore a snapshot.
            return false;
        }
    }
    return true;
}

// A free move down adds exactly one to y; anything else was the lock and the next spawn.
std::string drop_until_locked(int32_t* landing_y)
{
    std::string bytes;
    for (int32_t i = 0; i <= grid_height + 2; i++) {
        // Read before the byte, because after a lock main_block no longer tells where the block
        // landed.
        const int32_t y_before = main_block.y;
        if (!play_recorded("S")) {
            return "";
        }
        bytes += 'S';
        if (main_block.y != y_before + 1) {
            *landing_y = y_before;
            return bytes;
        }
    }
    return "";
}

std::string place_best_turn_and_shift(const placement_rating& rate)
{
    static const char* const turns[] = {"", "X", "XX", "Z"};
    const game_snapshot start = take_game_snapshot();
    std::string best;
    double best_rating = -1e300;
    for (const char* turn : turns) {
        for (int32_t shift = -5; shift <= 5; shift++) {
            // Undoes whatever the previous try did, including one abandoned halfway by a continue.
            restore_game_snapshot(start);
            std::string commands = turn;
            commands.append(static_cast<size_t>(std::abs(shift)), shift < 0 ? 'A' : 'D');
            if (!play_recorded(commands)) {
                continue;
            }
            int32_t landing_y = 0;
            const std::string drops = drop_until_locked(&landing_y);
            if (drops.empty()) {
                continue;
            }
            const std::optional<double> rating = rate(landing_y);
            if (rating && *rating > best_rating) {
                best_rating = *rating;
                best = commands + drops;
            }
        }
    }
    // The last try is rarely the winner, so the best commands are played again from the starting
    // state.
    restore_game_snapshot(start);
    if (!best.empty() && !play_recorded(best)) {
        return "";
    }
    return best;
}

} // namespace placer
