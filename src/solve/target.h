// A stack to build, as morvat-solve's TARGET gives it: which cells, and the block letter each
// must have.
#pragma once

#include "solve/placements.h"

#include <array>
#include <optional>
#include <string>

namespace solve {

// A stack to build: which cells, and the block letter each must have ('#' for any).
struct target_stack {
    field cells;                                                     // the cells that must be filled
    field optional;                                                  // the cells that may be filled or stay empty ('+')
    std::array<std::array<char, grid_width>, grid_height> letters{}; // '.', '#', '+' or a block letter
};

// Reads 20 rows of 10 characters, top first: '.', '#', '+' or I T Z J O L S. The lines of
// morvat-replay's report before them ("score 0", "hold -" ...) are skipped, and so are blank
// lines after them. On a fault returns nullopt and says which line in *problem, counting the
// text's first line as `first_line` (a puzzle file's rows come after its other lines).
std::optional<target_stack> read_target(const std::string& text, std::string* problem, size_t first_line = 1);

int type_of_letter(char letter); // the block type of I T Z J O L S, -1 for any other
// The target's 200 letters, row by row from the top.
std::string target_letters(const target_stack& target);

} // namespace solve
