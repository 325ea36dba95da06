// The lower bound of the bytes a search still needs from a position: what lets a branch that
// cannot beat the best answer so far be cut. Exact: it never counts more than an answer spends
// (docs/solver.md tells why).
#pragma once

#include "solve/cover.h"
#include "solve/goal.h"
#include "solve/position.h"

namespace solve {

// The fewest bytes the blocks of the next `left` turns need to lock where the goal wants their
// cells, for all of them and for those after this turn's (the block of this turn chosen, left - 1
// of them): both from one look at the position. `lowest_top` is lowest_top_row's. With hold the
// blocks are those blocks_to_come gives.
struct bytes_bounds {
    int all = 0;        // the blocks of all `left` turns
    int after_this = 0; // the blocks of the turns after this one
};
// `memo` keeps cover_bound's results (one a thread; may be null).
bytes_bounds bounds_of(const goal_facts& g, const position& p, int left, int lowest_top, bool hold,
                       cover_memo* memo = nullptr);

// The commands a T can gain by kicks that go two rows down in one, with the stack's top at
// `stack_top`.
int kick_gain(const piece& p, int stack_top);

} // namespace solve
