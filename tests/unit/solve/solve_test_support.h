// Helpers shared by the solver's tests: a new game through the rules, random stacks and
// blocks, and the rules' state in a few readable lines for failure messages.
#pragma once

#include "game/game.h"
#include "input/input.h"
#include "solve/placements.h"
#include "solve/check.h"
#include "solve/search.h"

#include <random>
#include <string>

namespace solve_test {

inline void start_rules(int32_t first_type, int32_t type_count)
{
    solve::replay_from_new_game(first_type, type_count, "");
}

inline void carry_out(const std::string& commands)
{
    for (const char command : commands) {
        carry_out_replayed_byte(static_cast<unsigned char>(command));
    }
}

// Cells filled at random in the bottom rows, each column to its own height up to
// max_height, with holes and overhangs (every other cell under the top is filled).
inline void random_stack(std::mt19937& random, int max_height)
{
    for (int32_t x = 0; x < grid_width; x++) {
        const int32_t height = static_cast<int32_t>(random() % (max_height + 1));
        for (int32_t y = grid_height - height; y < grid_height; y++) {
            if (random() % 4 != 0) {
                grid[x + y * grid_width] = block_types[random() % block_type_total].color;
            }
        }
    }
    rebuild_fast_form();
}

// A block of a random type, turned and moved a few times by random commands (some blocked).
inline void random_block_in_play(std::mt19937& random)
{
    block_type = static_cast<int32_t>(random() % block_type_total);
    spawn_block();
    const int commands = static_cast<int>(random() % 7);
    for (int i = 0; i < commands; i++) {
        carry_out_replayed_byte(static_cast<unsigned char>("WADXZ"[random() % 5]));
    }
}

// Whether a move down would lock the block in play rather than move it.
inline bool move_down_locks()
{
    const block before = main_block;
    main_block.y++;
    const bool blocked = block_position_blocked() != 0;
    main_block = before;
    return blocked;
}

// A block brought down near the stack as a player does, mid-block: of a random type held now and
// then first (so that it may come from hold, turned as it was held), or of the type given;
// moved down some rows without locking, then moved aside, up and turned a few times (some of
// them blocked).
inline void random_deep_block(std::mt19937& random, int type = -1)
{
    block_type = type >= 0 ? type : static_cast<int32_t>(random() % block_type_total);
    spawn_block();
    if (type < 0 && random() % 3 == 0) {
        carry_out(random() % 2 == 0 ? "XC" : "C");
        if (random() % 2 == 0) {
            carry_out("C");
        }
    }
    const int depth = static_cast<int>(random() % grid_height);
    for (int i = 0; i < depth && !move_down_locks(); i++) {
        carry_out("S");
    }
    const int commands = static_cast<int>(random() % 9);
    for (int i = 0; i < commands; i++) {
        const char command = "WADXZS"[random() % 6];
        if (command != 'S' || !move_down_locks()) {
            carry_out(std::string(1, command));
        }
    }
}

inline void set_field(const solve::field& f)
{
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x < grid_width; x++) {
            grid[x + y * grid_width] = (f.rows[y] >> x & 1) != 0 ? block_types[(x + y) % block_type_total].color : 0;
        }
    }
    rebuild_fast_form();
}

inline std::string describe_rules()
{
    std::string text = "block " + std::string(1, static_cast<char>(main_block.id)) + " at " +
                       std::to_string(main_block.x) + "," + std::to_string(main_block.y) + "\n";
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x < grid_width; x++) {
            text += grid[x + y * grid_width] != 0 ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

} // namespace solve_test
