// Small helpers shared by the rules tests: block cells as sets, commands given by letter,
// and a snapshot of the whole game state with a readable list of differences.
#pragma once

#include "game/game.h"
#include "input/input.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rules_test {

using cell_set = std::set<std::pair<int, int>>;

// Grid positions (x, y) of the occupied cells of a block.
inline cell_set occupied_cells(const block& b)
{
    cell_set cells;
    for (int r = 0; r < max_block_width; r++) {
        for (int c = 0; c < max_block_width; c++) {
            if (b.cells[r * max_block_width + c] != 0) {
                cells.insert({b.x + c, b.y + r});
            }
        }
    }
    return cells;
}

// Matrix positions (row, column) of the occupied cells of a block.
inline cell_set matrix_cells(const block& b)
{
    cell_set cells;
    for (int r = 0; r < max_block_width; r++) {
        for (int c = 0; c < max_block_width; c++) {
            if (b.cells[r * max_block_width + c] != 0) {
                cells.insert({r, c});
            }
        }
    }
    return cells;
}

inline bool same_block(const block& a, const block& b)
{
    return a == b;
}

inline std::string recorded_log()
{
    std::string text;
    for (int32_t i = 0; i < move_count; i++) {
        text += move_log_at(i);
    }
    return text;
}

// A cell of the stack written directly, and the rules told (see rebuild_fast_form).
inline void occupy(int x, int y, int32_t color = 0xFF0000)
{
    grid[x + y * grid_width] = color;
    rebuild_fast_form();
}

// Gives block commands by their letters, the way a replayed byte does: move_id first, then
// the operation the move log's table names.
inline void run_commands(std::string_view commands)
{
    for (char c : commands) {
        carry_out_replayed_byte(static_cast<unsigned char>(c));
    }
}

// The whole game with the characters of its move log.
struct game_with_log {
    ::game_snapshot state;
    std::string log;

    static game_with_log take() { return {take_game_snapshot(), recorded_log()}; }
};

// Names of the parts that differ, "" when none. Scratch values that a command may change
// without taking effect (temp_block, last_move_fail, move_id) are compared only on request.
inline std::string differences(const game_with_log& with_log_a, const game_with_log& with_log_b,
                               bool with_scratch = true)
{
    std::ostringstream out;
    compare_game_snapshots(with_log_a.state, with_log_b.state, [&](std::string_view name, bool equal) {
        const bool scratch = name == "temp_block" || name == "last_move_fail" || name == "move_id";
        if (!equal && (with_scratch || !scratch)) {
            out << name << ' ';
        }
    });
    if (with_log_a.log != with_log_b.log) {
        out << "move_log ";
    }
    return out.str();
}

} // namespace rules_test
