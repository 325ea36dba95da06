// A puzzle on the rules: its start, the watch over what is played after it, and its words.
#include "solve/puzzle_rules.h"

#include "input/commands.h"
#include "input/input.h"
#include "solve/check.h"
#include "solve/placements.h"

namespace solve {

namespace {

// Carries a puzzle out on the rules' global game state and judges what is played. The start is
// replayed byte by byte; puzzle_watch then takes move_count and the other counters as its zero
// and, called after each command, compares them with its own record of locks to update the
// verdict. after_lock judges the goal and the block limit, after_command the forbidden commands.
// check_puzzle_answer sends a search's answer through the same watch, and the remaining functions
// put a puzzle into words or into the search's terms.
std::string count_of(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A command that moves the block up: what a puzzle with "up: no" forbids.
bool moves_up(char byte)
{
    const command_info* command = logged_command(static_cast<unsigned char>(byte));
    return command != nullptr && command->move.rows < 0;
}

} // namespace

// ---------------------------------------------------------------- the start

void use_puzzle_blocks(const puzzle& p)
{
    block_type = p.first_type;
    block_type_count = p.type_count;
}

std::string carry_out_puzzle_start(const puzzle& p)
{
    for (size_t i = 0; i < p.start.size(); i++) {
        const int32_t before = move_count;
        carry_out_replayed_byte(static_cast<unsigned char>(p.start[i]));
        // Each byte must lengthen the log by exactly one: from 7 to 8, say, while a byte without
        // effect leaves 7. On a refusal the bytes before it stay carried out, so the rules are
        // left partway through the start.
        if (move_count != before + 1) {
            return "byte " + std::to_string(i + 1) + " of the start does nothing with the puzzle's blocks (" +
                   puzzle_blocks_name(p.first_type, p.type_count) + "): no game writes such a log";
        }
    }
    // Only a target is tested here. An empty field at the end of the start does not count as a
    // perfect clear, since the watch judges the goal after a lock.
    if (p.target && difference_from_target(*p.target).empty()) {
        return "the target stands already at the end of the start";
    }
    return "";
}

std::string start_puzzle_on_new_game(const puzzle& p)
{
    start_new_game(p.first_type, p.type_count);
    return carry_out_puzzle_start(p);
}

// ---------------------------------------------------------------- watching

void puzzle_watch::begin(const puzzle& p)
{
    // Only the address is kept: the puzzle must outlive its use by the watch.
    puzzle_ = &p;
    start_length_ = move_count;
    start_lines_ = lines_cleared_total;
    blocks_locked_seen_ = blocks_locked;
    // The record has one entry more than the commands seen: no command yet, no block locked.
    locks_at_.assign(1, 0);
    verdict_ = puzzle_verdict{};
}

void puzzle_watch::decide(puzzle_outcome outcome, const std::string& line)
{
    verdict_.outcome = outcome;
    verdict_.line = line;
}

// Right after a lock: the goal, and the limits a lock can pass.
void puzzle_watch::after_lock()
{
    const puzzle& p = *puzzle_;
    bool reached = false;
    switch (p.goal) {
    case goal_kind::perfect_clear:
        reached = field_of_grid().empty();
        break;
    case goal_kind::build:
        // Tested before the stack is compared, so a stack that matches after a cleared row still
        // fails.
        if (lines_cleared > 0) {
            decide(puzzle_outcome::not_solved,
                   "Not solved: a row was cleared, and this stack is built without clearing one.");
            return;
        }
        reached = difference_from_target(*p.target).empty();
        break;
    case goal_kind::build_with_clears:
        reached = difference_from_target(*p.target).empty();
        break;
    case goal_kind::clear_rows:
        // Counted from the start's own rows: with 3 cleared before and 2 to clear, a total of 5 is
        // enough. One lock can clear several rows and pass the number, hence at least.
        reached = lines_cleared_total - start_lines_ >= p.rows;
        break;
    }
    // The goal comes before the limit: with at most 10 blocks, reaching it with the tenth is
    // solved.
    if (reached) {
        decide(puzzle_outcome::solved, solved_line(verdict_.blocks, verdict_.commands, p.par));
    } else if (p.max_blocks > 0 && verdict_.blocks >= p.max_blocks) {
        decide(puzzle_outcome::not_solved, "Not solved: " + count_of(verdict_.blocks, "block", "blocks") +
                                               " locked, the most this puzzle allows, without reaching the goal.");
    }
}

const puzzle_verdict& puzzle_watch::after_command()
{
    if (verdict_.outcome != puzzle_outcome::playing) {
        return verdict_;
    }
    const puzzle& p = *puzzle_;
    // This also keeps the subtraction below from going negative and turning into a huge size_t.
    if (move_count < start_length_) {
        decide(puzzle_outcome::not_solved, "Not solved: the game went back into the puzzle's start.");
        return verdict_;
    }
    const size_t since_start = static_cast<size_t>(move_count - start_length_);
    // Unequal rather than greater, since the count can fall as well as rise.
    const bool locked = blocks_locked != blocks_locked_seen_;
    blocks_locked_seen_ = blocks_locked;
    // With 4 commands seen locks_at_ has 5 entries, so a fifth command (5 >= 5) is new, while 4 or
    // fewer means nothing new or a log taken back.
    const bool recorded = since_start >= locks_at_.size();
    if (recorded) {
        // A command recorded. (More than one since the last look can only be a load of a slot
        // saved later in the log: its blocks are counted as none.)
        locks_at_.resize(since_start, locks_at_.back());
        locks_at_.push_back(locks_at_.back() + (locked ? 1 : 0));
    } else {
        // Cutting the record cuts the blocks with it: {0, 0, 1, 1, 2} taken back to 2 commands
        // leaves {0, 0, 1}, so 1 block.
        locks_at_.resize(since_start + 1); // none, or a load or a retry took the log back
    }
    verdict_.blocks = locks_at_.back();
    verdict_.commands = static_cast<int>(since_start);
    // Without a new command the counts are updated, but the goal and the limits are not judged.
    if (!recorded) {
        return verdict_;
    }
    const char last = move_log_at(move_count - 1);
    // The forbidden commands are judged first, so one that breaks the hold or up limit cannot also
    // solve the puzzle.
    if (!p.hold && last == command_character(command_hold)) {
        decide(puzzle_outcome::not_solved, "Not solved: hold was used, and this puzzle is played without hold.");
    } else if (!p.up && moves_up(last)) {
        decide(puzzle_outcome::not_solved,
               "Not solved: the block was moved up, and this puzzle is played without moving up.");
    } else if (locked) {
        after_lock();
    }
    return verdict_;
}

const puzzle_verdict& puzzle_watch::end_of_game()
{
    if (verdict_.outcome == puzzle_outcome::playing) {
        decide(puzzle_outcome::not_solved, "Not solved: the game ended before the goal.");
    }
    return verdict_;
}

// ---------------------------------------------------------------- words

std::string puzzle_goal_text(const puzzle& p)
{
    switch (p.goal) {
    case goal_kind::perfect_clear:
        return "a perfect clear";
    case goal_kind::build:
        return "build the stack shown without clearing a row";
    case goal_kind::build_with_clears:
        return "build the stack shown";
    case goal_kind::clear_rows:
        return "clear " + count_of(p.rows, "row", "rows");
    }
    return ""; // every kind returned above
}

std::string puzzle_intro(const puzzle& p)
{
    std::string text = "Puzzle" + (p.name.empty() ? "" : " \"" + p.name + "\"") + ": " + puzzle_goal_text(p);
    std::string limits;
    auto add = [&limits](const std::string& limit) { limits += (limits.empty() ? "; " : ", ") + limit; };
    if (p.max_blocks > 0) {
        add("at most " + count_of(p.max_blocks, "block", "blocks"));
    }
    if (!p.hold) {
        add("no hold");
    }
    if (!p.up) {
        add("no moving up");
    }
    text += limits + ".";
    switch (p.par.kind) {
    case par_kind::unknown:
        return text + " No par yet.";
    case par_kind::proven:
        return text + " Par: " + par_counts_text(p.par.blocks, p.par.commands) + ".";
    case par_kind::best_known:
        return text + " Best known: " + par_counts_text(p.par.blocks, p.par.commands) + " (not proven the fewest).";
    }
    return text; // every kind returned above
}

std::string solved_line(int blocks, int commands, const puzzle_par& par)
{
    std::string line =
        "Solved in " + count_of(blocks, "block", "blocks") + " and " + count_of(commands, "command", "commands");
    switch (par.kind) {
    case par_kind::unknown:
        return line + ".";
    case par_kind::proven:
        return line + " (par " + par_counts_text(par.blocks, par.commands) + ").";
    case par_kind::best_known:
        return line + " (best known " + par_counts_text(par.blocks, par.commands) + ").";
    }
    return line; // every kind returned above
}

// ---------------------------------------------------------------- the puzzle as a search

search_goal puzzle_search_goal(const puzzle& p)
{
    // The target is a pointer into p, so p must live as long as the goal's target is used.
    return {p.goal, p.target ? &*p.target : nullptr, p.rows};
}

void apply_puzzle_limits(const puzzle& p, search_settings* settings)
{
    if (p.max_blocks > 0) {
        settings->max_blocks = p.max_blocks;
    }
    // Set either way, over what the caller's settings held, unlike max_blocks above.
    settings->hold = p.hold;
    settings->moves = p.up ? move_set::every : move_set::no_up;
}

std::string check_puzzle_answer(const puzzle& p, const game_snapshot& start, const std::string& answer, int blocks)
{
    // Restored before the watch begins, which takes its zero from move_count. The rules are left
    // where the replay ended, not put back.
    restore_game_snapshot(start);
    rules_messages = 0;
    puzzle_watch watch;
    watch.begin(p);
    for (size_t i = 0; i < answer.size(); i++) {
        const int32_t before = move_count;
        carry_out_replayed_byte(static_cast<unsigned char>(answer[i]));
        if (move_count != before + 1) {
            return "byte " + std::to_string(i + 1) + " of the answer did not take effect";
        }
        const puzzle_verdict& verdict = watch.after_command();
        if (verdict.outcome == puzzle_outcome::not_solved) {
            return "after byte " + std::to_string(i + 1) + " of the answer: " + verdict.line;
        }
        // A goal reached with bytes to spare is refused: those bytes would make the answer's count
        // of commands too high.
        if (verdict.outcome == puzzle_outcome::solved && i + 1 < answer.size()) {
            return "the answer solves the puzzle at byte " + std::to_string(i + 1) + " of " +
                   std::to_string(answer.size());
        }
    }
    const puzzle_verdict& verdict = watch.verdict();
    // An empty answer ends here too, its verdict still playing.
    if (verdict.outcome != puzzle_outcome::solved) {
        return "the answer does not reach the goal";
    }
    if (verdict.blocks != blocks) {
        return "the answer locks " + std::to_string(verdict.blocks) + " blocks, not " + std::to_string(blocks);
    }
    return "";
}

} // namespace solve
