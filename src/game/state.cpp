// The playfield, the seven block types and the game's counters.
#include "game/game.h"

#include <cstring>

constexpr block_type_info block_types[block_type_total] = {
    // id    color     width
    {'I', 0x00FFFF, 4}, {'T', 0xFF00FF, 3}, {'Z', 0xFF0000, 3}, {'J', 0x0000FF, 3},
    {'O', 0xFFFF00, 2}, {'L', 0xFF7F00, 3}, {'S', 0x00FF00, 3},
};

// Start shapes, one 4 x 4 matrix per type in type order; rows 2 and 3 are always empty.
constexpr int32_t block_shapes[block_type_total * block_cell_count] = {
    0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, // I
    0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, // T
    1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, // Z
    1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, // J
    1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // O
    0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, // L
    0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // S
};

namespace {

// A fresh block of `type` at its spawn position: the type's letter, colour and width, its start
// shape, and the column that centres its square (3 for every type but O, 4 for O), in row 0.
constexpr block spawned_block(int32_t type)
{
    const block_type_info& info = block_types[type];
    block fresh{};
    fresh.color = info.color;
    fresh.width = info.width;
    fresh.id = info.id;
    for (int32_t i = 0; i < block_cell_count; i++) {
        fresh.cells[i] = block_shapes[type * block_cell_count + i];
    }
    fresh.x = (grid_width - fresh.width) / 2;
    fresh.y = 0;
    fresh.spawn_x = fresh.x;
    fresh.spawn_y = fresh.y;
    return fresh;
}

// Every type's fresh block, with its row mask: a spawn is two copies.
struct spawn_table {
    block blocks[block_type_total];
    uint64_t rows[block_type_total];

    constexpr spawn_table() : blocks{}, rows{}
    {
        for (int32_t type = 0; type < block_type_total; type++) {
            blocks[type] = spawned_block(type);
            rows[type] = rows_of_cells(blocks[type].cells);
        }
    }
};

constexpr spawn_table spawns;

} // namespace

block main_block;
block hold_block;
block temp_block;

playfield_cells grid;

int32_t block_type = 0;
int32_t block_type_count = block_type_total;

int32_t score;
int32_t lines_cleared;
int32_t lines_cleared_last;
int32_t lines_cleared_total;
int32_t combo;
int32_t back_to_back;
int32_t hold_used;
int32_t last_move_spin;
int32_t last_move_fail;
int32_t save_index;
int32_t blocks_locked;

int32_t rules_messages = 1;
std::FILE* rules_output;

std::FILE* rules_stream()
{
    return rules_output != nullptr ? rules_output : stdout;
}

void spawn_block()
{
    main_block = spawns.blocks[block_type];
    main_block_rows = spawns.rows[block_type];
    temp_block_differs_only_in_place = 0;
}

int32_t grid_cell(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= grid_width || y >= grid_height) {
        return 1;
    }
    return grid[x + y * grid_width];
}

// Everything outside the playfield counts as occupied: the walls of the row masks.
int32_t block_position_blocked()
{
    CHECK_FAST_FORM("block_position_blocked");
    return main_block_blocked_at(main_block.x, main_block.y);
}

int32_t rows_free_below()
{
    const int32_t top = main_block.y;
    int32_t rows = 0;
    for (main_block.y = top + 1; block_position_blocked() == 0; main_block.y++) {
        rows++;
    }
    main_block.y = top;
    return rows;
}

int32_t block_collides()
{
    CHECK_FAST_FORM("block_collides");
    if (main_block_blocked_at(main_block.x, main_block.y) != 0) {
        return 1;
    }
    record_move(move_id);
    return 0;
}

// "-longboi" keeps the cycle's start type (I); "-tgirl" starts at T. Given together, in either
// order, only T blocks come.
block_option apply_block_option(const char* argument)
{
    if (std::strcmp(argument, "-longboi") == 0) {
        block_type_count = 1;
        return block_option::long_boi;
    }
    if (std::strcmp(argument, "-tgirl") == 0) {
        block_type = 1;
        block_type_count = 1;
        return block_option::t_girl;
    }
    return block_option::none;
}

game_snapshot take_game_snapshot()
{
    game_snapshot snapshot;
#define TAKE_ONE(type, name, start) copy_state_value(snapshot.name, name);
    GAME_STATE_VARIABLES(TAKE_ONE)
#undef TAKE_ONE
    return snapshot;
}

void restore_game_snapshot(const game_snapshot& snapshot)
{
    note_move_log_rewind(snapshot.move_count);
#define RESTORE_ONE(type, name, start) copy_state_value(name, snapshot.name);
    GAME_STATE_VARIABLES(RESTORE_ONE)
#undef RESTORE_ONE
    rebuild_fast_form();
}

namespace {

template <class T, class V>
void set_start_value(T& variable, const V& start)
{
    variable = start;
}
template <class T, std::size_t N, class V>
void set_start_value(T (&variable)[N], const V& start)
{
    std::fill(variable, variable + N, start);
}

} // namespace

void reset_game_state()
{
    release_move_log_pages(); // it clears the characters up to move_count, so it goes first
#define RESET_ONE(type, name, start) set_start_value(name, start);
    GAME_STATE_VARIABLES(RESET_ONE)
#undef RESET_ONE
    rebuild_fast_form();
    std::memset(save_slots, 0, sizeof save_slots);
    rules_messages = 1;
    rules_output = nullptr;
}
