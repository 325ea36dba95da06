// A puzzle on the rules themselves: its start carried out, then every command watched until the
// goal is reached or a limit passed, and the words for both. The game, morvat-replay -puzzle and
// the check of morvat-solve's answers all watch through this one piece of code; and the puzzle
// as a search, for morvat-solve par and the daily list's generator.
#pragma once

#include "solve/puzzle.h"
#include "solve/search.h"

#include <cstdint>
#include <string>
#include <vector>

namespace solve {

// ---------------------------------------------------------------- the start

// Sets the rules' block options to the puzzle's (block_type, block_type_count); the game's own
// start (or start_new_game) spawns the first block.
void use_puzzle_blocks(const puzzle& p);
// Carries out the puzzle's start on the rules, which are at a new game of its blocks. Returns ""
// or what makes it no start: a byte that did nothing (no game writes one), or a goal that is
// reached already (a target that stands).
std::string carry_out_puzzle_start(const puzzle& p);
// Both from a new game: start_new_game of the puzzle's blocks, then its start.
std::string start_puzzle_on_new_game(const puzzle& p);

// ---------------------------------------------------------------- watching a puzzle played

enum class puzzle_outcome { playing, solved, not_solved };

struct puzzle_verdict {
    puzzle_outcome outcome = puzzle_outcome::playing;
    int blocks = 0;   // locked since the start
    int commands = 0; // of the move log since the start
    std::string line; // "Solved in ..." or "Not solved: ...", once it is decided
};

// Follows the rules from the end of a puzzle's start. The move log's commands since the start,
// and for each of them the blocks locked so far, are what it counts: a load or a retry that
// takes the log back takes the counts back with it.
class puzzle_watch {
public:
    // From the rules as they stand: right after the start.
    void begin(const puzzle& p);
    // After every command carried out (or none, or a load): the verdict so far. Once decided it
    // stays.
    const puzzle_verdict& after_command();
    // The game ended (Esc, the window closed) before the goal: not solved.
    const puzzle_verdict& end_of_game();
    const puzzle_verdict& verdict() const { return verdict_; }
    int32_t start_length() const { return start_length_; }

private:
    void decide(puzzle_outcome outcome, const std::string& line);
    void after_lock();

    const puzzle* puzzle_ = nullptr;
    int32_t start_length_ = 0;       // move_count when the puzzle began
    int32_t start_lines_ = 0;        // lines_cleared_total then
    int32_t blocks_locked_seen_ = 0; // blocks_locked at the last look (a retry takes it back)
    std::vector<int> locks_at_{0};   // [i]: blocks locked after the first i commands since the start
    puzzle_verdict verdict_;
};

// ---------------------------------------------------------------- words

// What the game says at the start: the goal, the limits and the par.
// "Puzzle "Fours": a perfect clear; at most 10 blocks, no hold. Par: 10 blocks, 199 commands."
std::string puzzle_intro(const puzzle& p);
// The goal in words: "a perfect clear", "clear 2 rows", "build the stack shown, no row cleared".
std::string puzzle_goal_text(const puzzle& p);
// "Solved in 10 blocks and 203 commands (par 10 blocks, 199 commands)."
std::string solved_line(int blocks, int commands, const puzzle_par& par);

// ---------------------------------------------------------------- the puzzle as a search

// The goal and the limits the search must keep to; settings.max_blocks stays where the puzzle
// has no max-blocks.
search_goal puzzle_search_goal(const puzzle& p);
void apply_puzzle_limits(const puzzle& p, search_settings* settings);
// An answer carried out by the rules from `start` (the rules right after the puzzle's start):
// "" when it solves the puzzle at its last byte, in exactly `blocks` blocks and its bytes as
// commands; else what went wrong.
std::string check_puzzle_answer(const puzzle& p, const game_snapshot& start, const std::string& answer, int blocks);

} // namespace solve
