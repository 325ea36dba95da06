/*
 * Rates where a block comes to rest and tries placements through the game's own rules.
 * features_after_landing works on a copy of the compact playfield and leaves the game alone, while
 * features_of_playfield reads the game's grid as it stands. Both have measure_rows do the
 * counting, and weighted_score turns the features into one number. place_best_turn_and_shift
 * really plays its tries, so it changes the shared game state and relies on a snapshot to undo
 * each one. play_recorded and drop_until_locked undo nothing themselves.
 */
#include "placer/placer.h"

#include "input/input.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <string>

namespace placer {

using solve::field;
using solve::full_row;
using solve::row_bits;

// The commands the placer plays, from the list of commands.
constexpr char down = command_character(command_down);
constexpr char left = command_character(command_left);
constexpr char right = command_character(command_right);
constexpr char clockwise = command_character(command_turn_clockwise);
constexpr char counter_clockwise = command_character(command_turn_counter_clockwise);

// ---------------------------------------------------------------- rating a landing

namespace {

// A row with the walls as filled cells beside it: bit 0 the left wall, bit x + 1 column x,
// bit grid_width + 1 the right wall.
uint32_t walled(row_bits row)
{
    // With ten columns an empty row becomes 0x801: just the two walls, bits 0 and 11.
    return static_cast<uint32_t>(row) << 1 | 1u | 1u << (grid_width + 1);
}

// Transitions, holes and wells of the playfield's rows, top row first.
void measure_rows(const std::array<row_bits, grid_height>& rows, stack_features& f)
{
    constexpr uint32_t neighbour_pairs = (1u << (grid_width + 1)) - 1; // (wall, 0), (0, 1) ... (9, wall)
    uint32_t covered = 0;
    uint32_t above = 0; // the space above the playfield counts as empty
    int well_depth[grid_width] = {};
    uint32_t previous_wells = 0;
    for (const row_bits bits : rows) {
        const uint32_t with_walls = walled(bits);
        // The XOR sets bit i where cells i and i + 1 differ. The mask drops the top bit, where the
        // right wall would be compared with nothing. An empty row counts 2, one at each wall.
        f.row_transitions += std::popcount((with_walls ^ with_walls >> 1) & neighbour_pairs);
        f.column_transitions += std::popcount((bits ^ above) & full_row);
        f.holes += std::popcount(covered & ~bits & full_row);
        covered |= bits;
        // Shifting left brings each cell's left neighbour onto it, shifting right its right
        // neighbour. The last shift drops the left wall, so bit x is column x again.
        const uint32_t well_cells = (~with_walls & with_walls << 1 & with_walls >> 1) >> 1 & full_row;
        // Here left is the set of well cells still to count, hiding the command character of that
        // name. Each step clears its lowest bit.
        for (uint32_t left = well_cells; left != 0; left &= left - 1) {
            const int c = std::countr_zero(left);
            // Depths are not reset when a well ends, so an old one is used only if the row above
            // had a well cell in this column; otherwise the count restarts at 1.
            well_depth[c] = (previous_wells >> c & 1) != 0 ? well_depth[c] + 1 : 1;
            f.wells += well_depth[c];
        }
        previous_wells = well_cells;
        above = bits;
    }
    f.column_transitions += std::popcount(~above & full_row); // the floor counts as filled
}

} // namespace

double landing_height(int y, int top_row, int bottom_row)
{
    // The bottom playfield row counts as height 1, so a block filling the two lowest rows gets
    // 1.5. Dividing by 2.0 keeps the half.
    return grid_height - y - (top_row + bottom_row) / 2.0;
}

stack_features features_after_landing(field f, const solve::piece& at)
{
    const solve::shape& s = solve::shape_of(at.type, at.turns);
    const solve::cells c = solve::cells_of(at);
    for (int r = 0; r < max_block_width; r++) {
        // The block's matrix can reach past the playfield's top or bottom, so rows outside it are
        // skipped to keep the index in range.
        if (c.top + r >= 0 && c.top + r < grid_height) {
            f.rows[c.top + r] |= c.rows[r];
        }
    }
    stack_features features;
    features.landing_height = landing_height(at.y, s.top_row, s.bottom_row);

    // Clear full rows, counting the block's own cells in them.
    std::array<row_bits, grid_height> rows{}; // the rows kept, moved down over the cleared ones
    // Rows are copied from the bottom up, and kept is the last place filled. After two cleared
    // rows, rows[0] and rows[1] are never written and stay empty.
    int kept = grid_height;
    int own_cells_cleared = 0;
    for (int row = grid_height - 1; row >= 0; row--) {
        if (f.rows[row] == full_row) {
            features.rows_cleared++;
            const int r = row - at.y;
            if (r >= 0 && r < max_block_width) {
                // Counted from the shape, not from the playfield row, which is full and holds
                // older cells as well.
                own_cells_cleared += std::popcount(s.rows[r]);
            }
        } else {
            rows[--kept] = f.rows[row];
        }
    }
    // Two rows cleared with three of the block's cells in them give 2 * 3 = 6.
    features.eroded_cells = features.rows_cleared * own_cells_cleared;
    measure_rows(rows, features);
    return features;
}

stack_features features_of_playfield()
{
    stack_features features;
    measure_rows(solve::field_of_grid().rows, features);
    return features;
}

double weighted_score(const stack_features& f, const feature_weights& w)
{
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
        // A command counts as recorded when it raises move_count by exactly one. Those before a
        // failing one stay carried out.
        if (move_count != before + 1) {
            return false;
        }
    }
    return true;
}

// A free move down adds exactly one to y; anything else was the lock and the next spawn.
std::string drop_until_locked(int32_t* landing_y)
{
    std::string bytes;
    // The limit ends the loop even if the block never locks.
    for (int32_t i = 0; i <= grid_height + 2; i++) {
        const int32_t y_before = main_block.y;
        if (!play_recorded(std::string(1, down))) {
            return "";
        }
        bytes += down;
        if (main_block.y != y_before + 1) {
            *landing_y = y_before;
            return bytes;
        }
    }
    return "";
}

std::string place_best_turn_and_shift(const placement_rating& rate)
{
    const std::string turns[] = {"", std::string(1, clockwise), std::string(2, clockwise),
                                 std::string(1, counter_clockwise)};
    const game_snapshot start = take_game_snapshot();
    std::string best;
    double best_rating = -1e300;
    for (const std::string& turn : turns) {
        for (int32_t shift = -5; shift <= 5; shift++) {
            // The try before has moved, and perhaps locked, the block, so each one starts again
            // from the snapshot.
            restore_game_snapshot(start);
            std::string commands = turn;
            commands.append(static_cast<size_t>(std::abs(shift)), shift < 0 ? left : right);
            // A shift blocked partway rejects the whole try: with room for three columns, shifts
            // of four and five are dropped, not counted as three.
            if (!play_recorded(commands)) {
                continue;
            }
            int32_t landing_y = 0;
            const std::string drops = drop_until_locked(&landing_y);
            if (drops.empty()) {
                continue;
            }
            const std::optional<double> rating = rate(landing_y);
            // Being strictly greater, equal ratings keep the earlier try: the earlier turn in the
            // list, then the shift further left.
            if (rating && *rating > best_rating) {
                best_rating = *rating;
                best = commands + drops;
            }
        }
    }
    // The last try is still in effect here, so the start has to come back before the best commands
    // are played, or when none worked.
    restore_game_snapshot(start);
    if (!best.empty() && !play_recorded(best)) {
        return "";
    }
    return best;
}

} // namespace placer
