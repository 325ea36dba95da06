// F in the viewer: the perfect clear with the fewest blocks from the position shown. The solver
// (src/solve) searches between the viewer's frames, a few milliseconds a frame and 5 seconds at
// most, with its progress on the bar; the answer opens as a branch of the log: its bytes up to
// the position, then the answer, shown at that position, to step through and to save with B
// (in a page, the page's links follow it).
#pragma once

#include "view/branch.h"

#include <cstdint>
#include <string>

// Starts a search from `position` of the open log (the rules stand there now); F again while
// it runs stops it.
void find_perfect_clear_from(int64_t position, const branch_hooks& hooks);

// Once a frame: searches on for a slice of the frame, and opens the answer when it is found.
void go_on_finding_perfect_clear();
