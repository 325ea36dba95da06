// morvat-solve's command line: its options, read and checked as one reader words them.
#pragma once

#include "game/game.h"

#include <cstddef>
#include <string>

constexpr size_t longest_target = 4096; // bytes: morvat-replay's report is about 300

struct solve_options {
    const char* command = nullptr; // "pc" or "build"
    const char* input = nullptr;   // FILE or TARGET
    const char* output = nullptr;  // -o
    bool at_given = false;
    long long at = 0;
    int max_blocks = 10;
    double time_limit = 0; // seconds on the clock on the wall; 0 for none
    int answers = 1;       // -all N
    int threads = 0;       // 0: as many as the machine has cores
    bool no_hold = false;
    bool no_up = false;
    bool clears = false;
    bool link = false;
    std::string link_base; // -link-base: where view.html is
    int32_t first_type = 0;
    int32_t type_count = block_type_total;
};

// The usage error `problem`, worded as the other tools word theirs: status 2.
int solve_usage_error(const std::string& problem);
bool is_pc(const solve_options& chosen);
bool is_par(const solve_options& chosen);
// Returns 0 and fills *chosen; -1 after -h (the help printed: exit 0); else the usage error.
int read_solve_options(int argc, char** argv, solve_options* chosen);
