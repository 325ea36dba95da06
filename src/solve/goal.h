// What a search aims at: a named kind of goal, and the facts about it that the pruning reads.
//
// Every place that must know the kind switches over it, with no default: a new kind is then
// listed by the compiler (-Wswitch) at each of those places. docs/development.md says which
// files they are in.
#pragma once

#include "solve/position.h"
#include "solve/target.h"

#include <array>

namespace solve {

enum class goal_kind {
    perfect_clear,     // the playfield empty right after a lock
    build,             // a target stack, no row cleared on the way
    build_with_clears, // a target stack, rows may be cleared on the way (the cells keep their letters)
    clear_rows,        // at least `rows` rows cleared since the search's start, right after a lock
};

struct search_goal {
    goal_kind kind = goal_kind::perfect_clear;
    const target_stack* target = nullptr; // the stack to build, which must outlive the search; none for a clear
    int rows = 0;                         // clear_rows: how many
};

// ---------------------------------------------------------------- what the pruning reads

// A goal and its facts, made once for a search.
struct goal_facts {
    goal_kind kind = goal_kind::perfect_clear;
    const target_stack* target = nullptr;          // for the builds
    bool letters = false;                          // build with clears: some cells want a block letter
    std::array<field, block_type_total> allowed{}; // build without clears: where each type may go
    field may_fill;                                // required and optional cells
    int required = 0;                              // the target's cells that must be filled
    int optional = 0;                              // the cells that may be
    int rows_kept = 0;                             // rows from the target's first row to the floor
    int rows_wanted = 0;                           // clear_rows: the rows to clear
};

goal_facts facts_of(const search_goal& goal);

// For a stack built with clears: the rows still to be cleared when `cells` are on the playfield
// and the blocks left bring 4 each, or -1 when no whole number of rows adds up.
int rows_to_clear(const goal_facts& g, int cells);
// Whether `blocks` blocks can bring the playfield's cells to the goal.
bool cells_add_up(const goal_facts& g, int cells, int blocks);
// Whether the goal is reached at `p`, right after a lock.
bool reached(const goal_facts& g, const position& p);
// Whether the goal is reached before any block is placed (a stack that is there already).
bool reached_at_the_start(const goal_facts& g, const position& from);
// Whether the search must keep the block type of every cell (position::kinds).
bool keeps_kinds(const goal_facts& g);
// Whether the rows cleared since the start (position::rows_cleared) tell positions apart.
bool counts_rows(const goal_facts& g);

} // namespace solve
