// For the viewer's status line: what the block locked last cost in commands (see
// solve/lock_costs.h), at any position of the log opened with log_index.
#pragma once

#include "solve/lock_costs.h"

#include <cstdint>
#include <optional>

// The cost of the last lock at or before `position`; nullopt before the first lock. It carries
// the block's commands out again from where it came into play, then puts the rules back where
// they were. The last answer is kept, so asking again for the same lock costs nothing.
std::optional<solve::lock_cost> last_lock_cost(int64_t position);
