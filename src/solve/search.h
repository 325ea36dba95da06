// Searches over whole turns of the game: which block goes where, holding or not, to reach a
// goal (goal.h: a perfect clear, or a given stack built with or without clears on the way) with
// the fewest blocks and then the fewest command bytes.
//
// A turn is: hold once or not, then one placement of the block in play (see placements.h); the
// first turn may also hold twice, which brings the block in play back to its spawn place. For a
// number of blocks m the search goes depth first through the turns, the lowest placements
// first, and keeps the cheapest answer; it prunes
//   - branches that cannot beat the cheapest answer so far, by a lower bound of the bytes the
//     remaining blocks need to come down to where they must lock, turn, and go aside to the
//     outermost columns still to fill (bounds.h);
//   - positions already searched with as many blocks left at no more bytes (memo.h);
//   - for a perfect clear, stacks with more filled rows than the remaining cells can clear
//     (every filled row needs its 10 cells before the playfield can be empty), and stacks whose
//     balance of cells in even and odd columns the remaining blocks cannot make up (prunes.h);
//   - for a stack to build, placements outside the target or of the wrong block, and target
//     areas left unfilled that no number of blocks fills (prunes.h).
// m goes up from 1, skipping the counts whose cells cannot add up (cells + 4 m must be a whole
// number of rows for a perfect clear, the target's cells for a stack), so the first answer has
// the fewest blocks. The first turns are dealt out as separate tasks, so that several threads
// can search at once, and a search can also be run in slices of time (the viewer does, between
// its frames). docs/solver.md tells why each rule loses no answer; check.h carries answers out
// by the rules.
#pragma once

#include "solve/goal.h"
#include "solve/placements.h"
#include "solve/position.h"
#include "solve/target.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace solve {

enum class search_outcome { found, none, out_of_time, stopped };

struct search_settings {
    int max_blocks = 10;
    std::optional<std::chrono::steady_clock::duration> time_limit; // on the clock on the wall
    const std::atomic<bool>* stop = nullptr; // when it turns true the search stops as out of time does
    // Placements after which the search stops as out of time does (0: none): a budget that, on
    // one thread, gives the same outcome on any machine at any load.
    int64_t placement_limit = 0;
    // Called now and then while the search runs (about 4 times a second), on the first thread.
    std::function<void(int blocks, int64_t placements)> progress;
    // Called when an answer with fewer bytes than any before comes (from the thread that found it).
    std::function<void(int blocks, int bytes, double seconds)> found;
    move_set moves = move_set::every; // move_set::no_up for players who practise without W
    bool hold = true;                 // false: no C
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
    // From `from` to `goal`; a goal's target must outlive the run.
    search_run(const position& from, const search_goal& goal, const search_settings& settings);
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

// A search run to its end at once.
search_answer find_answer(const position& from, const search_goal& goal, const search_settings& settings);
search_answer find_perfect_clear(const position& from, const search_settings& settings);
// A stack built without clearing a row; with clears, find_answer with goal_kind::build_with_clears.
search_answer find_build(const position& from, const target_stack& target, const search_settings& settings);

} // namespace solve
