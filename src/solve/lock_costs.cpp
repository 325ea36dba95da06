// The cost of each lock, followed through a replay.
#include "solve/lock_costs.h"
#include "input/commands.h"

namespace solve {

void lock_cost_watch::start()
{
    came_in_ = main_block;
    came_in_count_ = move_count;
    field_ = field_of_grid();
    used_ = 0;
}

// Taken before the byte because a lock puts the next block into main_block, and by then the cells
// of the locked one could no longer be read from it.
void lock_cost_watch::before_byte()
{
    before_ = main_block;
    count_before_ = move_count;
    locks_before_ = blocks_locked;
}

bool lock_cost_watch::after_byte(unsigned char byte, lock_cost* cost)
{
    const bool took_effect = move_count != count_before_;
    if (blocks_locked != locks_before_) {
        // used_ holds only the earlier bytes, so the locking one is added here: three moves and
        // then the lock give 4.
        cost->used = used_ + 1;
        cost->at = piece_of_block(before_);
        cost->fewest = fewest_commands(field_, piece_of_block(came_in_), cells_of(cost->at));
        // Must come last: it overwrites came_in_ and field_, which the fewest commands are counted
        // from.
        start();
        return true;
    }
    const command_info* command = logged_command(byte);
    if (command != nullptr && command->brings == brings_in::always) {
        start(); // a hold: another block came into play
    } else if (took_effect && command != nullptr && command->moves_block()) {
        // A command that left move_count as it was adds nothing.
        used_++;
    }
    return false;
}

} // namespace solve
