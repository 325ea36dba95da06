// The page's editor's Check: a puzzle drawn on the page, its start stack made into a start (the
// log that builds it, found by the search as morvat-solve build finds one) and its par searched,
// both in slices of time, so that the page's worker answers between them and can stop it.
#pragma once

#include "solve/puzzle.h"
#include "solve/search.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace solve {

struct check_report {
    bool over = false;
    const char* phase = "start"; // "start" while the start's log is searched, then "par"
    int blocks = 0;              // the count of blocks being searched
    int64_t placements = 0;      // placements searched in this phase
    std::string message;         // once over: "par: ...", "best: ...", "no ...", or what is wrong
    std::string puzzle;          // once over with an answer: the puzzle file, its start and its par line
};

// "{"over": true, "phase": "par", "blocks": 4, "placements": 1234, "message": ..., "puzzle": ...}"
std::string check_report_json(const check_report& report);

class puzzle_check {
public:
    puzzle_check();
    ~puzzle_check();
    puzzle_check(const puzzle_check&) = delete;
    puzzle_check& operator=(const puzzle_check&) = delete;

    // `text`: the puzzle as a file without a start line (the editor's); `start_cells`: its start's
    // stack, 200 characters row by row from the top, '#' for a cell and '.' for none. Returns ""
    // or why it cannot be checked (the puzzle's line at fault, a stack of no whole blocks).
    std::string begin(const std::string& text, const std::string& start_cells);
    // Searches for about `slice`; the report says where it is, and once over what came of it.
    check_report step(std::chrono::steady_clock::duration slice);
    // The search stops at its next look: the par's best so far, if any, is its answer.
    void stop();

private:
    bool begin_par(check_report* report);
    void finish_start(check_report* report);
    void finish_par(check_report* report);

    puzzle puzzle_;
    std::optional<target_stack> start_stack_; // none: the puzzle starts with a new game
    std::unique_ptr<search_run> run_;
    std::atomic<bool> stop_asked_{false};
    bool in_par_ = false;
    bool over_ = false;
    check_report last_;
};

} // namespace solve
