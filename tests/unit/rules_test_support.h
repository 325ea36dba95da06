// Small helpers shared by the rules tests: block cells as sets, commands given by letter,
// and a snapshot of the whole game state with a readable list of differences.
#pragma once

#include "game/game.h"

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
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline std::string recorded_log()
{
    std::string text;
    for (int32_t i = 0; i < move_count; i++) {
        text += move_log_at(i);
    }
    return text;
}

inline void occupy(int x, int y, int32_t color = 0xFF0000)
{
    grid[x + y * grid_width] = color;
}

// Gives block commands by their letters, the way a key or a replayed byte does: move_id
// first, then the operation.
inline void run_commands(std::string_view commands)
{
    for (char c : commands) {
        move_id = c;
        switch (c) {
        case 'W': move_up(); break;
        case 'S': move_down(); break;
        case 'A': move_left(); break;
        case 'D': move_right(); break;
        case 'X': rotate_right(); break;
        case 'Z': rotate_left(); break;
        case 'C': hold_current_block(); break;
        default: break;
        }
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
    const ::game_snapshot& a = with_log_a.state;
    const ::game_snapshot& b = with_log_b.state;
    std::ostringstream out;
    auto check = [&](bool same, const char* name) {
        if (!same) {
            out << name << ' ';
        }
    };
    check(same_block(a.main_block, b.main_block), "main_block");
    check(same_block(a.hold_block, b.hold_block), "hold_block");
    check(std::equal(a.grid, a.grid + grid_capacity, b.grid), "grid");
    check(a.block_type == b.block_type, "block_type");
    check(a.block_type_count == b.block_type_count, "block_type_count");
    check(a.score == b.score, "score");
    check(a.lines_cleared == b.lines_cleared, "lines_cleared");
    check(a.lines_cleared_last == b.lines_cleared_last, "lines_cleared_last");
    check(a.lines_cleared_total == b.lines_cleared_total, "lines_cleared_total");
    check(a.combo == b.combo, "combo");
    check(a.back_to_back == b.back_to_back, "back_to_back");
    check(a.hold_used == b.hold_used, "hold_used");
    check(a.last_move_spin == b.last_move_spin, "last_move_spin");
    check(a.save_index == b.save_index, "save_index");
    check(a.move_count == b.move_count, "move_count");
    check(with_log_a.log == with_log_b.log, "move_log");
    if (with_scratch) {
        check(same_block(a.temp_block, b.temp_block), "temp_block");
        check(a.last_move_fail == b.last_move_fail, "last_move_fail");
        check(a.move_id == b.move_id, "move_id");
    }
    return out.str();
}

} // namespace rules_test
