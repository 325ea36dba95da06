// A puzzle file: a start position (a move log), a goal, its limits and its par, as text. The one
// reader and the one writer of the format (docs/puzzles.md), for morvat-solve, the game,
// morvat-replay and the page alike.
//
//   morvat-quob puzzle 1
//   name: Four rows of T         (optional)
//   blocks: tgirl                (default, longboi or tgirl)
//   start: U1NT                  (optional: a move log in base64url without padding)
//   goal: perfect-clear          (or build, with the rows after "target:"; or clear N)
//   clears: no                   (optional, build only: rows may be cleared on the way)
//   max-blocks: 10               (optional)
//   hold: yes                    (optional, default yes)
//   up: yes                      (optional, default yes)
//   par: 10 blocks, 199 commands (or best: ..., when not proven)
//   target:                      (build only, then 20 rows as morvat-solve's TARGET)
#pragma once

#include "solve/goal.h"
#include "solve/target.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace solve {

constexpr const char* puzzle_first_line = "morvat-quob puzzle 1";
constexpr size_t longest_puzzle_file = 65536; // bytes: a start of some 48 KiB of commands
constexpr size_t longest_puzzle_name = 80;    // bytes of printable ASCII
constexpr int most_puzzle_blocks = 30;        // max-blocks, as morvat-solve's -max-blocks
constexpr int most_puzzle_rows = 100;         // clear N

// What is known of the fewest blocks and commands: proven by the search to its end (par), or
// the best an unfinished search found (best).
enum class par_kind { unknown, proven, best_known };

struct puzzle_par {
    par_kind kind = par_kind::unknown;
    int blocks = 0;
    int commands = 0;
};

struct puzzle {
    std::string name;       // "" for none
    int32_t first_type = 0; // the block options, as block_type and block_type_count
    int32_t type_count = block_type_total;
    std::string start; // the start's commands, carried out before the puzzle begins
    goal_kind goal = goal_kind::perfect_clear;
    int rows = 0;                       // clear N
    std::optional<target_stack> target; // build: the stack
    int max_blocks = 0;                 // 0 for no limit
    bool hold = true;
    bool up = true;
    puzzle_par par;
};

// Reads a puzzle file's text. On a fault returns nullopt and says in *problem what is wrong and
// on which line ("line 4: ..."). Unknown lines, lines given twice and missing ones are faults.
std::optional<puzzle> read_puzzle(const std::string& text, std::string* problem);

// The puzzle as a file's text, its lines in the order above: what read_puzzle reads back.
std::string puzzle_text(const puzzle& p);

// "default", "longboi" or "tgirl": the block options of the puzzle's blocks line.
const char* puzzle_blocks_name(int32_t first_type, int32_t type_count);
// "10 blocks, 199 commands", as a par line has it.
std::string par_counts_text(int blocks, int commands);

} // namespace solve
