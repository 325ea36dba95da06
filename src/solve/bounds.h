// The lower bound of the bytes a search still needs from a position: what lets a branch that
// cannot beat the best answer so far be cut. Exact: it never counts more than an answer spends
// (docs/solver.md tells why).
#pragma once

#include "solve/goal.h"
#include "solve/position.h"

namespace solve {

// The fewest bytes `blocks` of the blocks of the next `left` turns need to lock where the goal
// wants their cells: `left`, or left - 1 once the block of this turn is chosen. With hold the
// blocks are those blocks_to_come gives.
int bytes_bound(const goal_facts& g, const position& p, int left, int blocks, bool hold);

} // namespace solve
