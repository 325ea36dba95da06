// Ten save slots in memory. A slot holds the game but not the move log's characters:
// loading rewinds move_count, so later commands overwrite what followed the save.
#include "game/game.h"

#include <cstdio>
#include <cstring>

save_slot save_slots[save_slot_count];

// What a slot holds besides the grid. The slot's fields carry the names of the game's
// variables, so one list serves both directions.
#define SAVED_VARIABLES(X) \
    X(main_block)          \
    X(hold_block)          \
    X(block_type)          \
    X(move_count)          \
    X(hold_used)           \
    X(score)               \
    X(lines_cleared_total) \
    X(back_to_back)        \
    X(combo)

void save_game_state()
{
    save_slot& slot = save_slots[save_index];
    std::memcpy(slot.grid, grid, sizeof grid);
#define SAVE_ONE(name) slot.name = name;
    SAVED_VARIABLES(SAVE_ONE)
#undef SAVE_ONE
    if (rules_messages) {
        std::printf("State %d saved\n", save_index);
    }
    slot.saved = 1;
}

void load_game_state()
{
    const save_slot& slot = save_slots[save_index];
    if (slot.saved == 0) {
        if (rules_messages) {
            std::printf("State %d has not be saved yet! Nothing to load!\n", save_index);
        }
        return;
    }
    note_move_log_rewind();
    std::memcpy(grid, slot.grid, sizeof grid);
#define LOAD_ONE(name) name = slot.name;
    SAVED_VARIABLES(LOAD_ONE)
#undef LOAD_ONE
    if (rules_messages) {
        std::printf("State %d loaded\n", save_index);
    }
}
