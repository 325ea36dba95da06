// For the viewer: what the block locked last cost in commands (see solve/lock_costs.h), at any
// position of the log opened with log_index, and where that lock stands in the log.
#pragma once

#include "solve/lock_costs.h"

#include <cstdint>
#include <optional>

// The lock at or before a position, as the log has it.
struct lock_in_log {
    int64_t number;  // counted from 1
    int64_t came_in; // where its block came into play: the lock before, or a hold after it
    int64_t end;     // the position just after its move down
};
std::optional<lock_in_log> last_lock_in_log(int64_t position);

// The cost of the last lock at or before `position`; nullopt before the first lock. It carries
// the block's commands out again from where it came into play, then puts the rules back where
// they were. The last answer is kept, so asking again for the same lock costs nothing.
std::optional<solve::lock_cost> last_lock_cost(int64_t position);
