// Searches over whole turns of the game: which block goes where, holding or not, to clear the
// playfield completely (a perfect clear) or to build a given stack, with the fewest blocks and
// then the fewest command bytes.
//
// A turn is: hold once or not, then one placement of the block in play (see placements.h); the
// first turn may also hold twice, which brings the block in play back to its spawn place. For a
// number of blocks m the search goes depth first through the turns, the lowest placements
// first, and keeps the cheapest answer; it prunes
//   - branches that cannot beat the cheapest answer so far, by a lower bound of the bytes the
//     remaining blocks need to come down to where they must lock, turn, and go aside to the
//     outermost columns still to fill;
//   - positions already searched with as many blocks left at no more bytes;
//   - for a perfect clear, stacks with more filled rows than the remaining cells can clear
//     (every filled row needs its 10 cells before the playfield can be empty), and stacks whose
//     balance of cells in even and odd columns the remaining blocks cannot make up;
//   - for a stack to build, placements outside the target or of the wrong block, and target
//     areas left unfilled that no number of blocks fills.
// m goes up from 1, skipping the counts whose cells cannot add up (cells + 4 m must be a whole
// number of rows for a perfect clear, the target's cells for a stack), so the first answer has
// the fewest blocks. The first turns are dealt out as separate tasks, so that several threads
// can search at once, and a search can also be run in slices of time (the viewer does, between
// its frames). docs/solver.md tells why each rule loses no answer.
#pragma once

#include "solve/placements.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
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
    piece held;              // the held block's type and turns, at its spawn place where it comes back
    bool compacting = false; // lines_cleared_last > 0: every lock compacts the rows
    field kinds[3];          // for stacks built with row clears: the block type + 1 of each cell, in bits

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
    field cells;                                                     // the cells that must be filled
    field optional;                                                  // the cells that may be filled or stay empty ('+')
    std::array<std::array<char, grid_width>, grid_height> letters{}; // '.', '#', '+' or a block letter
};

// Reads 20 rows of 10 characters, top first: '.', '#', '+' or I T Z J O L S. The lines of
// morvat-replay's report before them ("score 0", "hold -" ...) are skipped, and so are blank
// lines after them. On a fault returns nullopt and says which line in *problem.
std::optional<target_stack> read_target(const std::string& text, std::string* problem);

// ---------------------------------------------------------------- searching

enum class search_outcome { found, none, out_of_time, stopped };

struct search_settings {
    int max_blocks = 10;
    std::optional<std::chrono::steady_clock::duration> time_limit; // on the clock on the wall
    const std::atomic<bool>* stop = nullptr; // when it turns true the search stops as out of time does
    // Called now and then while the search runs (about 4 times a second), on the first thread.
    std::function<void(int blocks, int64_t placements)> progress;
    // Called when an answer with fewer bytes than any before comes (from the thread that found it).
    std::function<void(int blocks, int bytes, double seconds)> found;
    move_set moves = move_set::every; // move_set::no_up for players who practise without W
    bool hold = true;                 // false: no C
    bool clears = false;              // build: rows may be cleared on the way
    int answers = 1;                  // the most answers wanted, fewest bytes first
    int threads = 1;
    size_t memo_bytes = size_t{64} << 20; // for the positions already searched
};

struct search_answer {
    search_outcome outcome = search_outcome::none;
    std::vector<std::string> answers; // the answers' bytes, fewest first; out of time, the best found so far
    int blocks = 0;                   // blocks each answer locks
    int64_t placements = 0;           // placements locked by the search
    int deepest_done = 0;             // every count of blocks up to this was searched to the end
    int working_on = 0;               // the count of blocks being searched when the search stopped
    double first_found = -1;          // seconds from the start to the first answer (of any bytes), -1 for none
    int first_bytes = 0;              // that answer's bytes
};

// One search, run to its end at once or in slices of time.
class search_run {
public:
    // `target` null: a perfect clear; else a stack to build from `from`, which must outlive the run.
    search_run(const position& from, const target_stack* target, const search_settings& settings);
    ~search_run();
    search_run(const search_run&) = delete;
    search_run& operator=(const search_run&) = delete;

    void run(); // to its end, on settings.threads threads
    // On this thread for about `slice`; true once the search is over.
    bool run_for(std::chrono::steady_clock::duration slice);
    search_answer answer() const; // the outcome, or while it runs what it has found so far
    int blocks_searched() const;  // the count of blocks being searched now
    int64_t placements() const;

    struct state; // the search's insides, in search.cpp

private:
    std::unique_ptr<state> state_;
};

search_answer find_perfect_clear(const position& from, const search_settings& settings);
search_answer find_build(const position& from, const target_stack& target, const search_settings& settings);

// ---------------------------------------------------------------- the rules, from a new game

// Resets the rules to a new game of the block options, its first block spawned.
void start_new_game(int32_t block_type, int32_t type_count);
// Carries out bytes as a replay does.
void carry_out_bytes(const char* bytes, size_t count);
// Both: a new game, then `bytes`.
void replay_from_new_game(int32_t block_type, int32_t type_count, const std::string& bytes);

// The rules put back to `start`, then `answer` carried out byte by byte. Returns "" when the last
// byte of `answer` locked a block onto an otherwise empty playfield, no more than max_blocks
// blocks locked during `answer` and every byte of it took effect; else what went wrong.
std::string check_perfect_clear(const game_snapshot& start, const std::string& answer, int max_blocks);
// The same for a stack built from a new game: every cell as the target has it.
std::string check_build(int32_t block_type, int32_t type_count, const std::string& answer, const target_stack& target);

} // namespace solve
