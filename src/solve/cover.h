// A lower bound of the bytes of a perfect clear from the columns of the cells still to fill.
//
// Why it never counts more than an answer spends: the blocks still to come fill exactly the
// empty cells of the rows that must clear (the stack stands on the floor, so those are its
// rows and the ones above up to the count of cells), each cell by one block, and a block keeps
// its columns however rows clear under it. So the cells each column still needs are made up by
// the blocks' cells in that column: an upright bar gives one column four cells, a flat one four
// columns one each, and so on, as the block's turn has them; a turn taller than the rows to
// fill gives none, since its cells stay within them. Every answer is one such way, with blocks
// that come (each start at most as many times as it comes), so the cheapest way bounds it,
// counted by what each block must spend in any case to stand where its cells are: its moves
// aside and turns from where it starts (for a T, what kicks cannot make: cover.cpp), its moves
// down to the rows of its cells as they are now (a row cleared on the way only brings its cells
// lower, which costs more moves down), the lock, and one hold when the blocks are not those
// that come as they are. Where no way exists, no perfect clear does. bounds.cpp takes it beside
// its other bounds.
#pragma once

#include "solve/position.h"

#include <memory>

namespace solve {

// cover_bound's answer when the blocks to come cannot give the columns their cells.
constexpr int no_cover = 1 << 20;

// The cheapest ways found, kept for the positions that share them (the same cells each column
// needs, the same blocks to come), and what the blocks of each start spend: tables of fixed
// size, one a thread.
class cover_memo {
public:
    cover_memo();
    ~cover_memo();
    cover_memo(const cover_memo&) = delete;
    cover_memo& operator=(const cover_memo&) = delete;

    struct tables; // in cover.cpp
    tables& own() { return *tables_; }

private:
    std::unique_ptr<tables> tables_;
};

// For a perfect clear from `p` with `left` blocks to lock (the blocks blocks_to_come gives), the
// fewest bytes they need, or no_cover; 0 where it knows nothing (a playfield not stacked from the
// floor, or more rows to fill than it counts). `stack_top` is the highest row the stack may
// reach while they come (it decides where a T can kick). `memo` may be null.
int cover_bound(const position& p, int left, bool hold, int stack_top, cover_memo* memo);

} // namespace solve
