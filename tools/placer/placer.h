// The block placers' shared parts: the move log generator (make_move_log) and the frame
// benchmark's stacker (bench/fill_log) both pick where a block goes by rating the stack it
// leaves behind. Here are the pieces they share:
//
// - the stack features that rate a landing (landing height, rows cleared and the block's own
//   cells cleared with them, row and column transitions, covered holes, wells) and their
//   weighted sum, the weights being each placer's own, measured on the solver's compact
//   playfield (solve/placements.h);
// - trying every turn and sideways shift of the block through the game's own rules, from one
//   snapshot, dropping it until it locks;
// - a seeded source of choices.
#pragma once

#include "game/game.h"
#include "solve/placements.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace placer {

// ---------------------------------------------------------------- seeded choices

// The same seed gives the same choices everywhere: the generators' files are made again byte for
// byte.
struct random_source {
    uint64_t state;
    uint32_t next()
    {
        // xorshift64*
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<uint32_t>((state * 2685821657736338717ULL) >> 32);
    }
    bool chance(uint32_t percent) { return next() % 100 < percent; }
    uint32_t below(uint32_t n) { return next() % n; }
};

// ---------------------------------------------------------------- rating a landing

// What a landing leaves behind. Transitions count the walls and the floor as filled and the
// space above the playfield as empty; a hole is an empty cell with a filled one anywhere
// above it; a well cell is an empty cell between two filled ones, and each counts the depth
// it reaches from the top of its well (so a well of depth 3 counts 1 + 2 + 3).
struct stack_features {
    double landing_height = 0;  // from the floor to the middle of the block's rows
    int rows_cleared = 0;       // full rows the landing cleared
    int eroded_cells = 0;       // rows cleared times the block's own cells among them
    int row_transitions = 0;    // filled next to empty, along every row
    int column_transitions = 0; // filled above empty or empty above filled, down every column
    int holes = 0;
    int wells = 0;
};

// How much each feature counts for a placer; a negative weight counts against.
struct feature_weights {
    double landing_height = 0;
    double rows_cleared = 0;
    double eroded_cells = 0;
    double row_transitions = 0;
    double column_transitions = 0;
    double holes = 0;
    double wells = 0;
};

// How good the stack is after the block has been put down, in the manner of the well-known
// hand-tuned placers: low landing and cells cleared count for it; changes between filled and
// empty along rows and columns, covered holes and deep wells against it. Cleared rows count only
// through the block's own cells that go with them. The move log generator and the daily list's
// both place by it.
constexpr feature_weights landing_weights = {
    .landing_height = -1.0,
    .rows_cleared = 0.0,
    .eroded_cells = 1.0,
    .row_transitions = -1.0,
    .column_transitions = -1.0,
    .holes = -4.0,
    .wells = -1.0,
};

// The height above the floor of the middle of matrix rows top_row..bottom_row for a block
// whose matrix row 0 is at playfield row y.
double landing_height(int y, int top_row, int bottom_row);

// The features of the block put down at `at` on `f` (it must fit there), full rows cleared.
stack_features features_after_landing(solve::field f, const solve::piece& at);

// The row and column transitions, holes and wells of the game's playfield as it stands; the
// other features are the caller's to fill in.
stack_features features_of_playfield();

// The sum of every feature times its weight, added up in the order of stack_features.
double weighted_score(const stack_features& f, const feature_weights& w);

// ---------------------------------------------------------------- trying placements in the rules

// Carries out the commands as a replay would; false as soon as one is not recorded (had no
// effect).
bool play_recorded(const std::string& commands);

// Moves the block down until a blocked 'S' locks it; returns the 'S' bytes, or "" when one
// was not recorded or the block did not lock. *landing_y is the block's row when it locked.
std::string drop_until_locked(int32_t* landing_y);

// Rates the stack right after a lock, the rules being there; nullopt rejects the placement.
using placement_rating = std::function<std::optional<double>(int32_t landing_y)>;

// Tries each turn of the block where it stands (none, X, X X, Z), then each shift from 5
// columns left to 5 right, then drops it until it locks, every try from the same snapshot,
// and keeps the best rated one (the first of equals). Carries out the best and returns its
// commands, or "" with the rules left as they were when no try worked.
std::string place_best_turn_and_shift(const placement_rating& rate);

} // namespace placer
