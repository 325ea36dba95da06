// The cost of every lock of the log opened with log_index, for the viewer's track: found by a
// pass of its own through the log beside the viewer's, a slice a frame, so that a long log
// opens at once and its marks come as the pass goes. The rules are put back as the viewer had
// them after each slice.
#pragma once

#include "solve/lock_costs.h"

#include <chrono>
#include <cstdint>
#include <vector>

// Starts the pass over the log as index_log left it (after a new index: a branch, too).
void start_lock_cost_track();
// Goes on for about `slice`; false once every lock's cost is known.
bool go_on_with_lock_costs(std::chrono::microseconds slice);
// The costs known so far: [i] is lock i's, in the order of the locks (lock_position).
const std::vector<solve::lock_cost>& lock_costs_known();

// The most extra commands of a lock (used beyond the fewest) at each of `columns` pixels that share
// the log out as the track does (column c holds positions c * size / columns onwards), 0 where no
// known lock took more than the fewest.
std::vector<int32_t> worst_extra_by_column(int32_t columns);
// The lock whose mark the column shows (the worst of the column's locks), or -1.
int64_t worst_lock_in_column(int32_t column, int32_t columns);
