// The playfield, the seven block types and the game's counters.
#include "game/game.h"

#include <cstring>

const block_type_info block_types[block_type_total] = {
    // id    color     width
    {'I', 0x00FFFF, 4},
    {'T', 0xFF00FF, 3},
    {'Z', 0xFF0000, 3},
    {'J', 0x0000FF, 3},
    {'O', 0xFFFF00, 2},
    {'L', 0xFF7F00, 3},
    {'S', 0x00FF00, 3},
};

// Start shapes, one 4 x 4 matrix per type in type order; rows 2 and 3 are always empty.
const int32_t block_shapes[block_type_total * block_cell_count] = {
    0, 0, 0, 0,  1, 1, 1, 1,  0, 0, 0, 0,  0, 0, 0, 0, // I
    0, 1, 0, 0,  1, 1, 1, 0,  0, 0, 0, 0,  0, 0, 0, 0, // T
    1, 1, 0, 0,  0, 1, 1, 0,  0, 0, 0, 0,  0, 0, 0, 0, // Z
    1, 0, 0, 0,  1, 1, 1, 0,  0, 0, 0, 0,  0, 0, 0, 0, // J
    1, 1, 0, 0,  1, 1, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, // O
    0, 0, 1, 0,  1, 1, 1, 0,  0, 0, 0, 0,  0, 0, 0, 0, // L
    0, 1, 1, 0,  1, 1, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, // S
};

block main_block;
block hold_block;
block temp_block;

int32_t grid[grid_capacity];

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

int32_t rules_messages = 1;

void spawn_block()
{
    const block_type_info& type = block_types[block_type];
    main_block.color = type.color;
    main_block.width = type.width;
    main_block.id = type.id;
    std::memcpy(main_block.cells, &block_shapes[block_type * block_cell_count], sizeof main_block.cells);
    main_block.x = (grid_width - main_block.width) / 2;
    main_block.y = 0;
    main_block.spawn_x = main_block.x;
    main_block.spawn_y = main_block.y;
}

int32_t grid_cell(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= grid_width || y >= grid_height) {
        return 1;
    }
    return grid[x + y * grid_width];
}

// Everything outside the playfield counts as occupied. A free position records the
// command in progress: that is how every successful move and turn reaches the log.
int32_t block_collides()
{
    for (int32_t r = 0; r < max_block_width; r++) {
        for (int32_t c = 0; c < max_block_width; c++) {
            if (main_block.cells[r * max_block_width + c] != 0 &&
                grid_cell(main_block.x + c, main_block.y + r) != 0) {
                return 1;
            }
        }
    }
    record_move(move_id);
    return 0;
}

// The variables of a snapshot besides the grid; its fields carry the same names.
#define SNAPSHOT_VARIABLES(X)                                                                  \
    X(main_block) X(hold_block) X(temp_block) X(block_type) X(block_type_count) X(score)       \
    X(lines_cleared) X(lines_cleared_last) X(lines_cleared_total) X(combo) X(back_to_back)    \
    X(hold_used) X(last_move_spin) X(last_move_fail) X(save_index) X(move_count) X(move_id)

game_snapshot take_game_snapshot()
{
    game_snapshot snapshot;
    std::memcpy(snapshot.grid, grid, sizeof grid);
#define TAKE_ONE(name) snapshot.name = name;
    SNAPSHOT_VARIABLES(TAKE_ONE)
#undef TAKE_ONE
    return snapshot;
}

void restore_game_snapshot(const game_snapshot& snapshot)
{
    std::memcpy(grid, snapshot.grid, sizeof grid);
#define RESTORE_ONE(name) name = static_cast<decltype(name)>(snapshot.name);
    SNAPSHOT_VARIABLES(RESTORE_ONE)
#undef RESTORE_ONE
}

void reset_game_state()
{
    main_block = block{};
    hold_block = block{};
    temp_block = block{};
    std::memset(grid, 0, sizeof grid);
    block_type = 0;
    block_type_count = block_type_total;
    score = 0;
    lines_cleared = 0;
    lines_cleared_last = 0;
    lines_cleared_total = 0;
    combo = 0;
    back_to_back = 0;
    hold_used = 0;
    last_move_spin = 0;
    last_move_fail = 0;
    save_index = 0;
    move_id = 0;
    release_move_log_pages();
    std::memset(save_slots, 0, sizeof save_slots);
    rules_messages = 1;
}
