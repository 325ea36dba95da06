// The coach following the game: each lock's cost as it happens, the game's totals, strict
// practice, retry, and what a slot's save and load mean to the coach.
#include "coach/coach_state.h"
#include "input/commands.h"

#include <algorithm>

// Each command is bracketed by coach_before_command and coach_after_command, between which the
// watch measures the block in play. A lock it reports goes through note_lock into the kept locks
// and the totals, and out as news that the shell collects with take_coach_news. Retry and strict
// practice share one way back, which undoes the last kept lock in the figures and in the rules
// together. Saves and loads carry only a summary per slot, so the single locks before a load are
// gone.
coach_setting coach_chosen;
coach_state coach_now;
std::array<coach_summary, save_slot_count> coach_slot_notes;

// A line said also marks the figures as changed, because the page's figures carry the last words.
void say(const std::string& line)
{
    coach_now.news.lines.push_back(line);
    coach_now.news.figures_changed = true;
}

// Locks without extra commands from `more` are left out, so the result can be shorter than `count`
// or empty. Ties go to the lower number: locks 5 and 2 with 3 extra each, and lock 7 with 1, come
// out as 2, 5, 7.
std::vector<coached_lock> costliest_of(std::vector<coached_lock> first, const std::deque<coached_lock>& more,
                                       int32_t count)
{
    for (const coached_lock& lock : more) {
        if (lock.extra() > 0) {
            first.push_back(lock);
        }
    }
    const auto costlier = [](const coached_lock& a, const coached_lock& b) {
        return a.extra() != b.extra() ? a.extra() > b.extra() : a.number < b.number;
    };
    // Only the places that are kept get sorted, which matters when the deque holds very many
    // locks.
    const size_t kept = std::min(first.size(), static_cast<size_t>(count));
    std::partial_sort(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(kept), first.end(), costlier);
    first.resize(kept);
    return first;
}

namespace {

std::string block_named(const coached_lock& lock)
{
    return "lock " + std::to_string(lock.number) + " (" + lock.letter() + ")";
}

// `sign` is 1 when a lock is kept and -1 when it is taken back. Both go through the same sums, so
// taking a lock back undoes exactly what keeping it added.
void add_to_totals(coach_totals* totals, const coached_lock& lock, int32_t sign)
{
    totals->locks += sign;
    totals->commands += sign * static_cast<int64_t>(lock.used);
    totals->extra += sign * static_cast<int64_t>(lock.extra());
    totals->at_fewest += lock.used == lock.fewest ? sign : 0;
}

void keep_lock(const coached_lock& lock)
{
    coach_now.locks.push_back(lock);
    add_to_totals(&coach_now.totals, lock, 1);
    if (coach_now.locks.size() > most_kept_locks) {
        // The oldest lock leaves the deque but stays in the totals, and costliest_before takes it
        // in so that it can still be named among the costliest. It is copied first because
        // pop_front destroys it.
        const coached_lock oldest = coach_now.locks.front();
        coach_now.locks.pop_front();
        coach_now.costliest_before = costliest_of(coach_now.costliest_before, {oldest}, costliest_shown);
        coach_now.since = kept_since::limit;
    }
}

// The last lock leaves the game: the block is in play again where it came in.
void take_back_last_lock()
{
    // A copy, since pop_back destroys the element and came_in is still needed. The rules go back
    // before the watch starts again, so that it starts on the block put back. With totals.locks
    // one lower, the next lock gets the same number again.
    const coached_lock lock = coach_now.locks.back();
    coach_now.locks.pop_back();
    add_to_totals(&coach_now.totals, lock, -1);
    go_back_to(lock.came_in);
    coach_now.watch.start();
    end_fewest_show();
    coach_now.news.went_back = true;
}

// The allowance itself is still allowed: with 2 allowed and a fewest of 5, a block that took 7
// commands stays and one that took 8 goes back.
bool too_costly(const coached_lock& lock)
{
    return coach_chosen.mode == coach_mode::strict && lock.extra() > coach_chosen.allowed_extra;
}

void note_lock(const solve::lock_cost& cost, int32_t came_in, command_source source)
{
    // The number comes from the totals and not from the deque's size, so it counts on after a load
    // or once old locks have been dropped: a slot saved after 12 locks goes on with lock 13.
    const coached_lock lock{
        static_cast<int32_t>(coach_now.totals.locks + 1), came_in, move_count, cost.used, cost.fewest, cost.at};
    keep_lock(lock);
    end_fewest_show();
    say("Lock " + std::to_string(lock.number) + " (" + lock.letter() + "): " + std::to_string(lock.used) +
        " commands, fewest " + std::to_string(lock.fewest) + ".");
    // The lock has to be kept and told before this point, because take_back_last_lock removes
    // whatever lock was kept last.
    if (source == command_source::key && too_costly(lock)) {
        say("Strict practice: " + block_named(lock) + " took " + std::to_string(lock.used) + " commands, fewest " +
            std::to_string(lock.fewest) + ": " + std::to_string(lock.extra()) + " extra, " +
            std::to_string(coach_chosen.allowed_extra) + " allowed. It is put back to try again.");
        take_back_last_lock();
    }
}

// A slot's save notes what the coach knew of the game then; its load puts that back, and the
// game as the coach knows it starts there.
void note_save()
{
    // The slot's costliest are merged from the older ones and the kept locks, as the deque itself
    // is not saved.
    coach_slot_notes[static_cast<size_t>(save_index)] = {
        coach_now.totals, costliest_of(coach_now.costliest_before, coach_now.locks, costliest_shown)};
}

void follow_load()
{
    const coach_summary& note = coach_slot_notes[static_cast<size_t>(save_index)];
    coach_now.totals = note.totals;
    coach_now.costliest_before = note.costliest;
    coach_now.locks.clear();
    coach_now.since = kept_since::load;
    coach_now.watch.start();
    start_going_back();
    end_fewest_show();
    coach_now.news.figures_changed = true;
}

} // namespace

int32_t command_of_byte(unsigned char byte)
{
    const command_info* command = logged_command(byte);
    // The pointer's distance from the start of game_commands is the command's index in that list.
    return command == nullptr ? -1 : static_cast<int32_t>(command - game_commands);
}

void start_coaching()
{
    if (!coach_is_on()) {
        return;
    }
    coach_now.watch.start();
    coach_now.locks.clear();
    // A log already there is a puzzle's start (a replay of imovelog.txt or a link comes after).
    coach_now.since = move_count > 0 ? kept_since::puzzle_start : kept_since::start;
    coach_now.costliest_before.clear();
    coach_now.totals = {};
    // With a single block type in play the links name that type; otherwise the types count from 0.
    coach_now.first_type = block_type_count == 1 ? block_type : 0;
    coach_now.type_count = block_type_count;
    coach_now.last_said.clear();
    coach_slot_notes = {};
    start_going_back();
    end_fewest_show();
    coach_now.news.figures_changed = true;
}

// The command is not known yet here, so the watch is told of each one, even those
// coach_after_command then passes over.
void coach_before_command()
{
    if (coach_is_on()) {
        coach_now.watch.before_byte();
    }
}

void coach_after_command(int32_t command, command_source source)
{
    if (!coach_is_on() || command < 0 || is_coach_command(command)) {
        return; // the coach's own commands did their work themselves
    }
    if (source == command_source::key) {
        end_fewest_show();
    }
    if (command == command_save) {
        note_save();
    } else if (command == command_load) {
        // A load from an empty slot leaves the coach's figures and kept locks as they are.
        if (save_slots[save_index].saved != 0) {
            follow_load();
        }
    } else {
        // Read before the watch gets the byte, so that it belongs to the block this command may
        // lock and not to the one after it.
        const int32_t came_in = coach_now.watch.came_in_at();
        solve::lock_cost cost;
        if (coach_now.watch.after_byte(static_cast<unsigned char>(command_character(command)), &cost)) {
            note_lock(cost, came_in, source);
        }
    }
    keep_snapshot_now_and_then();
}

void coach_retry_block()
{
    if (!coach_is_on()) {
        return;
    }
    if (coach_now.locks.empty()) {
        // The order of the cases matters: a puzzle's start is named even when no block has locked
        // since, and "no block has locked yet" also covers a slot that was saved before its first
        // lock.
        say(coach_now.since == kept_since::puzzle_start
                ? "Nothing to retry: a retry goes back no further than the puzzle's start."
            : coach_now.totals.locks == 0 ? "Nothing to retry: no block has locked yet."
            : coach_now.since == kept_since::load
                ? "Nothing to retry: a retry goes back no further than the slot loaded."
                : "Nothing to retry: a retry goes back no further than the " + std::to_string(most_kept_locks) +
                      " locks kept.");
        coach_now.news.refused = true;
        return;
    }
    // A reference into the deque, so the line must be said before take_back_last_lock removes the
    // element.
    const coached_lock& lock = coach_now.locks.back();
    say("Retry " + block_named(lock) + ": back to byte " + std::to_string(lock.came_in) + ", where it came into play.");
    take_back_last_lock();
}

// A negative allowance counts as 0. Locks already made are not judged again; the new limit holds
// from the next lock on.
void set_strict_practice(bool strict, int32_t allowed)
{
    if (coach_is_on()) {
        coach_chosen = {strict ? coach_mode::strict : coach_mode::on, std::max(0, allowed)};
    }
}

coach_totals coach_game_totals()
{
    return coach_now.totals;
}

// The pointer holds only while that lock is kept: a retry, a load or a fresh start removes it.
const coached_lock* coach_last_lock()
{
    return coach_now.locks.empty() ? nullptr : &coach_now.locks.back();
}

std::vector<coached_lock> coach_costliest_locks(int32_t count)
{
    return costliest_of(coach_now.costliest_before, coach_now.locks, count);
}

coach_news take_coach_news()
{
    coach_news news = std::move(coach_now.news);
    // Moving empties the lines but leaves the flags set, so the news is reset explicitly;
    // otherwise the next call would report them again.
    coach_now.news = {};
    // With nothing new said, last_said keeps the earlier text, so the page does not lose it
    // between commands.
    if (!news.lines.empty()) {
        coach_now.last_said.clear();
        for (const std::string& line : news.lines) {
            coach_now.last_said += (coach_now.last_said.empty() ? "" : " ") + line;
        }
    }
    return news;
}

void reset_coach()
{
    coach_chosen = {};
    coach_now = {};
    coach_slot_notes = {};
    end_fewest_show();
}
