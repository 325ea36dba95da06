// A branch of the log shown: the viewer's F (a perfect clear) and G (a lock's fewest commands)
// open other bytes in the place of the log, to step through and to save with B (in a page, the
// page's links follow it).
#pragma once

#include <cstdint>
#include <string>

// What a search or a branch tells the viewer.
struct branch_hooks {
    void (*show)(const char* text);                                       // progress, on the bar only
    void (*say)(const char* screen_text, const std::string& stdout_text); // the outcome
    void (*opened)(int64_t position);                                     // the branch is open, shown at position
    void (*failed)();                                                     // memory ran out: the run failed
};

// The log's block options, as the rules have them at any position: the first type of a
// single-type mode, and the types in the cycle.
int32_t log_first_type();

// `bytes` become the log shown, indexed from a new game of the log's block options, and the rules
// stand at `position`. Memory that runs out on the way gives the log back as it was and throws
// std::bad_alloc.
void open_branch(const std::string& bytes, int64_t position);

// The rules back at the viewer's position, after anything that moved them elsewhere.
void put_the_rules_back();
