// Ten save slots in memory. A slot holds the game but not the move log's characters:
// loading rewinds move_count, so later commands overwrite what followed the save.
#include "game/game.h"

#include <cstdio>
#include <cstring>

save_slot save_slots[save_slot_count];

void save_game_state()
{
    save_slot& slot = save_slots[save_index];
#define SAVE_ONE(type, name) copy_state_value(slot.name, name);
    SAVED_VARIABLES(SAVE_ONE)
#undef SAVE_ONE
    if (rules_messages) {
        std::fprintf(rules_stream(), "State %d saved\n", save_index);
    }
    slot.saved = 1;
}

void load_game_state()
{
    const save_slot& slot = save_slots[save_index];
    if (slot.saved == 0) {
        if (rules_messages) {
            std::fprintf(rules_stream(), "State %d has not be saved yet! Nothing to load!\n", save_index);
        }
        return;
    }
    note_move_log_rewind(slot.move_count);
#define LOAD_ONE(type, name) copy_state_value(name, slot.name);
    SAVED_VARIABLES(LOAD_ONE)
#undef LOAD_ONE
    rebuild_fast_form();
    if (rules_messages) {
        std::fprintf(rules_stream(), "State %d loaded\n", save_index);
    }
}
