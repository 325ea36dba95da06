// A lower bound of the bytes of a perfect clear from the columns of the cells still to fill.
//
// The blocks still to come fill the empty cells of the rows that must clear, each cell by one
// block, and a block keeps its columns however rows clear under it. So the cells each column
// still needs must be made up by the blocks' columns: an upright bar gives one column four
// cells, a flat one four columns one each, and so on. Among every way the blocks to come (how
// many of each there are, and where each starts) can give the columns their cells, the
// cheapest one, counted by what each block spends to get there (its moves aside and turns, and
// its moves down from the rows its cells take), bounds the bytes from below; where no way
// exists, no perfect clear does. bounds.cpp takes it beside its other bounds.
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
