// G in the viewer: the fewest commands for the lock shown (the last at or before the position),
// opened as a branch of the log as F opens a perfect clear: the bytes up to where its block came
// into play, the fewest commands that lock it where it locked, then the rest of the game as it
// was (the same cells locked, the game goes on alike), shown where the block came in.
#pragma once

#include "view/branch.h"

#include <cstdint>

void open_fewest_branch(int64_t position, const branch_hooks& hooks);
