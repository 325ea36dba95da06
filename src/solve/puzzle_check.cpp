// The editor's Check, a slice at a time: first the log that builds the start's stack, then the
// puzzle's par from there.
#include "solve/puzzle_check.h"

#include "common/json_text.h"
#include "game/game.h"
#include "solve/puzzle_rules.h"

#include <algorithm>

namespace solve {

namespace {

// Turns a drawn puzzle into a finished puzzle file by running up to two searches, one after the
// other. begin reads the text and the drawing and sets up the search for the start's log, or the
// par's at once when the drawing is empty. step gives the current search a slice; when it ends,
// finish_start moves on to the par or finish_par writes the result. run_ holds the current search,
// in_par_ tells which of the two it is, and over_ keeps later steps from searching again.
constexpr int blocks_when_none_given = 10; // as morvat-solve's -max-blocks
constexpr size_t memo_of_a_check = size_t{16} << 20;

search_settings check_settings(const std::atomic<bool>* stop, int max_blocks)
{
    search_settings settings;
    settings.max_blocks = max_blocks;
    settings.stop = stop;
    // run_for drives the first worker only, and one thread takes the whole search as a single
    // task, which slices can leave and take up again.
    settings.threads = 1;
    settings.memo_bytes = memo_of_a_check;
    return settings;
}

std::string blocks_words(int blocks)
{
    return std::to_string(blocks) + (blocks == 1 ? " block" : " blocks");
}

} // namespace

std::string check_report_json(const check_report& report)
{
    std::string json = std::string("{\"over\":") + (report.over ? "true" : "false") + ",\"phase\":\"" + report.phase +
                       "\",\"blocks\":" + std::to_string(report.blocks) +
                       ",\"placements\":" + std::to_string(report.placements) + ",\"message\":";
    add_json_string(&json, report.message);
    json += ",\"puzzle\":";
    add_json_string(&json, report.puzzle);
    return json + "}";
}

puzzle_check::puzzle_check() = default;
puzzle_check::~puzzle_check() = default;

std::string puzzle_check::begin(const std::string& text, const std::string& start_cells)
{
    // The old search goes first, as it was given pointers to members that change below. If begin
    // refuses the puzzle, run_ stays null and step only hands back last_.
    run_.reset();
    stop_asked_ = false;
    in_par_ = false;
    over_ = false;
    last_ = check_report{};
    std::string problem;
    std::optional<puzzle> read = read_puzzle(text, &problem);
    if (!read) {
        return problem;
    }
    if (!read->start.empty()) {
        return "the start is drawn as a stack, not given as a log";
    }
    puzzle_ = std::move(*read);
    puzzle_.par = {};
    const int cells = static_cast<int>(std::count(start_cells.begin(), start_cells.end(), '#'));
    if (start_cells.size() != static_cast<size_t>(grid_width * grid_height) ||
        start_cells.find_first_not_of(".#") != std::string::npos) {
        return "the start's stack is 200 cells of . and #";
    }
    start_stack_.reset();
    if (cells == 0) {
        return begin_par(&last_) ? "" : last_.message;
    }
    // The build goal clears no row, so the cells fix the count of blocks: 120 cells are 30 blocks
    // and pass, 10 leave 2 over and are refused.
    if (cells % 4 != 0 || cells / 4 > most_puzzle_blocks) {
        return "the start's stack has " + std::to_string(cells) + " cells: blocks bring 4 each, at most " +
               std::to_string(most_puzzle_blocks) + " of them";
    }
    std::string rows;
    for (int y = 0; y < grid_height; y++) {
        rows += start_cells.substr(static_cast<size_t>(y * grid_width), grid_width) + "\n";
    }
    start_stack_ = read_target(rows, &problem);
    if (!start_stack_) {
        return "the start's stack, " + problem;
    }
    // The goal points into start_stack_, which stays as it is until the next begin. The limit is
    // the exact count, 3 blocks for 12 cells; the puzzle's hold and up limits are not set here, as
    // they bind only the play after the start.
    run_ = std::make_unique<search_run>(start_of_game(puzzle_.first_type, puzzle_.type_count),
                                        search_goal{goal_kind::build, &*start_stack_},
                                        check_settings(&stop_asked_, cells / 4));
    return "";
}

// The start is carried out and the par's search set up; false, with the report over, when the
// start is none (a target that stands already).
bool puzzle_check::begin_par(check_report* report)
{
    in_par_ = true;
    report->phase = "par";
    const std::string problem = start_puzzle_on_new_game(puzzle_);
    if (!problem.empty()) {
        report->over = over_ = true;
        report->message = problem;
        return false;
    }
    search_settings settings =
        check_settings(&stop_asked_, puzzle_.max_blocks > 0 ? puzzle_.max_blocks : blocks_when_none_given);
    apply_puzzle_limits(puzzle_, &settings);
    // The position is read from the rules, so the start must have been carried out on them by now.
    run_ = std::make_unique<search_run>(position_of_rules(), puzzle_search_goal(puzzle_), settings);
    return true;
}

void puzzle_check::finish_start(check_report* report)
{
    const search_answer answer = run_->answer();
    if (answer.outcome != search_outcome::found) {
        report->over = over_ = true;
        report->message = answer.outcome == search_outcome::none
                              ? "no log of these blocks builds the start's stack without clearing a row: its cells "
                                "must lie on each other or on the floor, in whole blocks"
                              : "stopped before the start's log was found";
        return;
    }
    puzzle_.start = answer.answers.front();
    begin_par(report);
}

void puzzle_check::finish_par(check_report* report)
{
    const search_answer answer = run_->answer();
    report->over = over_ = true;
    // The answers are asked before the outcome: a stopped search may already hold one, which is
    // kept and written as best rather than par.
    if (answer.answers.empty()) {
        const int most = puzzle_.max_blocks > 0 ? puzzle_.max_blocks : blocks_when_none_given;
        report->message = answer.outcome == search_outcome::none ? "no answer within " + blocks_words(most)
                                                                 : "stopped before an answer was found";
        return;
    }
    const bool proven = answer.outcome == search_outcome::found;
    puzzle_.par = {proven ? par_kind::proven : par_kind::best_known, answer.blocks,
                   static_cast<int>(answer.answers.front().size())};
    report->message =
        std::string(proven ? "par: " : "best: ") + par_counts_text(puzzle_.par.blocks, puzzle_.par.commands);
    report->puzzle = puzzle_text(puzzle_);
}

check_report puzzle_check::step(std::chrono::steady_clock::duration slice)
{
    if (over_ || !run_) {
        return last_;
    }
    check_report report;
    report.phase = in_par_ ? "par" : "start";
    const bool ended = run_->run_for(slice);
    // Read before finish_start, which replaces run_ with the par's search.
    report.blocks = run_->blocks_searched();
    report.placements = run_->placements();
    if (ended && !in_par_) {
        finish_start(&report);
    } else if (ended) {
        finish_par(&report);
    }
    last_ = report;
    return report;
}

void puzzle_check::stop()
{
    // Only a flag: the search looks at it once in 1024 steps, run_for then returns true, and the
    // step under way or the next one reports the end.
    stop_asked_ = true;
}

} // namespace solve
