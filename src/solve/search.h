// Searches over whole turns of the game: which block goes where, holding or not, to clear the
// playfield completely (a perfect clear) or to build a given stack, with the fewest blocks and
// then the fewest command bytes.
//
// A turn is: hold once or not, then one placement of the block in play (see placements.h).
// For a number of blocks m the search goes depth first through the turns, the lowest placements
// first, and keeps the cheapest answer; it prunes
//   - branches that cannot beat the cheapest answer so far, by a lower bound of the bytes the
//     remaining blocks need to come down to where they must lock, and aside to the outermost
//     columns still to fill;
//   - positions already searched with as many blocks left at no more bytes;
//   - for a perfect clear, stacks with more filled rows than the remaining cells can clear
//     (every filled row needs its 10 cells before the playfield can be empty), and stacks whose
//     balance of cells in even and odd columns the remaining blocks cannot make up;
//   - for a stack to build, placements outside the target or of the wrong block, and target
//     areas left unfilled whose size is not a multiple of 4 (a block fills 4 connected cells).
// m goes up from 1, skipping the counts whose cells cannot add up (cells + 4 m must be a whole
// number of rows for a perfect clear, exactly the target's cells for a stack), so the first
// answer has the fewest blocks. docs/solver.md tells why each rule loses no answer.
#pragma once

#include "solve/placements.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace solve {

// ---------------------------------------------------------------- a position between commands

// Everything of the rules that decides what the next commands can do.
struct position {
    field f;
    piece active;            // the block in play
    int8_t block_type = 0;   // the cycle's current type: the next spawn is the one after it
    int8_t type_count = 7;   // block_type_count
    bool hold_used = false;  // hold_used
    piece held;              // the held block's type and turns; it comes back at its spawn place
    bool compacting = false; // lines_cleared_last > 0: every lock compacts the rows

    bool operator==(const position&) const = default;
};

position position_of_rules();                                   // the rules as they stand
position start_of_game(int32_t block_type, int32_t type_count); // a new game, first block spawned

position after_hold(const position& p);
// Locks the cells and brings in the next block; returns the rows cleared.
int after_lock(position* p, const cells& c);

// ---------------------------------------------------------------- stack targets

// A stack to build: which cells, and the block letter each must have ('#' for any).
struct target_stack {
    field cells;
    std::array<std::array<char, grid_width>, grid_height> letters{}; // '.', '#' or a block letter
};

// Reads 20 lines of 10 characters (top first; '.', '#' or I T Z J O L S). On a fault returns
// nullopt and says which line in *problem.
std::optional<target_stack> read_target(const std::string& text, std::string* problem);

// ---------------------------------------------------------------- searching

enum class search_outcome { found, none, out_of_time };

struct search_limits {
    int max_blocks = 10;
    std::optional<std::chrono::steady_clock::duration> time_limit;
    // Called now and then while the search runs (about 4 times a second).
    std::function<void(int blocks, int64_t placements)> progress;
};

struct search_answer {
    search_outcome outcome = search_outcome::none;
    std::string commands;    // the answer's bytes; out of time, the best found so far, if any
    int blocks = 0;          // blocks the answer locks
    int64_t placements = 0;  // placements locked by the search
    int deepest_done = 0;    // every count of blocks up to this was searched to the end
    int working_on = 0;      // the count of blocks being searched when time ran out
    double first_found = -1; // seconds from the start to the first answer (of any bytes), -1 for none
    int first_bytes = 0;     // that answer's bytes
};

search_answer find_perfect_clear(const position& from, const search_limits& limits);
search_answer find_build(const position& from, const target_stack& target, const search_limits& limits);

// ---------------------------------------------------------------- checking an answer by the rules

// The rules reset to a new game of the options, `prefix` then `answer` carried out byte by byte.
// Returns "" when the last byte of `answer` locked a block onto an otherwise empty playfield,
// and no more than max_blocks blocks locked during `answer`; else what went wrong.
std::string check_perfect_clear(int32_t block_type, int32_t type_count, const std::string& prefix,
                                const std::string& answer, int max_blocks);
// The same for a stack built from a new game: every cell as the target has it.
std::string check_build(int32_t block_type, int32_t type_count, const std::string& answer, const target_stack& target);

} // namespace solve
