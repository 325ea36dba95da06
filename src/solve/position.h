// A position between commands, as the search keeps it: the compact playfield, the block in
// play, the held block and the cycle, and what hold and lock do to them (as the rules do).
#pragma once

#include "solve/placements.h"

#include <cstdint>

namespace solve {

// Everything of the rules that decides what the next commands can do.
struct position {
    field f;
    piece active;            // the block in play
    int8_t block_type = 0;   // the cycle's current type: the next spawn is the one after it
    int8_t type_count = 7;   // block_type_count
    bool hold_used = false;  // hold_used
    piece held;              // the held block's type and turns, at its spawn place where it comes back
    bool compacting = false; // lines_cleared_last > 0: every lock compacts the rows
    field kinds[3];          // for stacks built with row clears: the block type + 1 of each cell, in bits
    int8_t rows_cleared = 0; // rows cleared since the search's start, up to most_rows_counted

    bool operator==(const position&) const = default;
};

constexpr int most_rows_counted = 127; // rows_cleared stops there

position position_of_rules();                                   // the rules as they stand, kinds included
position start_of_game(int32_t block_type, int32_t type_count); // a new game, first block spawned

position after_hold(const position& p);
position after_holds(const position& p, int holds); // after_hold `holds` times
// Locks the cells and brings in the next block; returns the rows cleared.
int after_lock(position* p, const cells& c);
// after_lock that also keeps the block type of every cell in the three bit planes `kinds`.
void after_lock_keeping_kinds(position* p, const cells& c);

// The cycle's type after `type` of `count` types.
int8_t next_type(int8_t type, int8_t count);
// The block in play held twice comes back at its spawn place as it is turned: only from a block
// that has moved (the first turn's, from the middle of a block) is that worth a look.
bool can_hold_twice(const position& p, bool hold);

// The blocks placed in the next `left` turns are `left` of the first left + 1 of: the block in
// play, the held one, and the next ones of the cycle. Without hold they are the first `left`.
// Returns how many it wrote to `out`, at most most_blocks_to_come.
constexpr int most_blocks_to_come = 64;
int blocks_to_come(const position& p, int left, bool hold, piece* out);

} // namespace solve
