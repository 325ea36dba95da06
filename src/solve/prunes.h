// The search's exact prunes: facts about a position that rule out reaching the goal from it,
// cheap to check (docs/solver.md tells why none loses an answer). The bound of the bytes still
// needed is in bounds.h.
#pragma once

#include "solve/goal.h"
#include "solve/position.h"

namespace solve {

int first_filled_row(const field& f); // grid_height for an empty playfield
// Filled rows from the first one down to the floor, none empty between: what the rules make,
// since a block locks only on something below it and clears are closed up at once.
bool stacked_from_the_floor(const field& f);

// The lowest row a remaining block's top cell may have: every cell must stay within the rows
// the remaining cells can still clear, or within the target. 0 where nothing is known.
int lowest_top_row(const goal_facts& g, const position& p, int left);
// Whether a placement of a block of `type` on `f` may be part of the goal's answers: for a stack
// built without clears, all its cells on cells of the target that take its letter, and no row
// filled (optional cells can fill one, which the game would clear).
bool placement_allowed(const goal_facts& g, const field& f, int type, const cells& c);
// After a lock, with `left` blocks to go (the blocks to come as blocks_to_come has them): can
// the goal still be reached?
bool worth_going_on(const goal_facts& g, const position& p, int left, bool hold);

// The sum of the `count` smallest (or largest) of the `n` values; sorts them.
int sum_of_extremes(int* values, int n, int count, bool largest);

} // namespace solve
