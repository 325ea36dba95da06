// What the coach keeps while it follows a game, shared by its files (following.cpp, going_back.cpp,
// fewest_show.cpp, coach_report.cpp); coach.h is what the rest of the program sees.
#pragma once

#include "coach/coach.h"
#include "solve/lock_costs.h"

#include <array>
#include <deque>
#include <string>
#include <vector>

// The locks a retry can go back over: the last this many of the game as it stands (about 24 MiB
// at most). Older ones stay in the totals and the costliest, and a retry stops at them.
constexpr size_t most_kept_locks = size_t{1} << 20;
constexpr int32_t costliest_shown = 3;

// The totals and the costliest locks of a game up to a point, as a slot's save or the locks that
// no longer fit keep them.
struct coach_summary {
    coach_totals totals;
    std::vector<coached_lock> costliest; // at most costliest_shown
};

// Where a retry cannot go back further than the locks kept.
enum class kept_since {
    start,        // the game's start: every lock is kept
    puzzle_start, // a puzzle's start, carried out before the coach began: its locks are the puzzle's
    load,         // a slot loaded: the game before it is the slot's, known only by its figures
    limit,        // the oldest locks went beyond most_kept_locks
};

struct coach_state {
    solve::lock_cost_watch watch;               // the block in play, since it came in
    std::deque<coached_lock> locks;             // the game as it stands, since `since`, oldest first
    kept_since since = kept_since::start;       //
    std::vector<coached_lock> costliest_before; // the costliest of the game before the locks kept
    coach_totals totals;                        // of the whole game as it stands
    int32_t first_type = 0;                     // the block options, for the viewer's links
    int32_t type_count = block_type_total;      //
    coach_news news;                            // what was said since the shell last took it
    std::string last_said;                      // the last line said, for the page
};

extern coach_state coach_now;

// What each slot's save knew of the game (a load puts it back).
extern std::array<coach_summary, save_slot_count> coach_slot_notes;

void say(const std::string& line);
// The costliest of `first` and `more` together, at most costliest_shown.
std::vector<coached_lock> costliest_of(std::vector<coached_lock> first, const std::deque<coached_lock>& more,
                                       int32_t count);

// ---------------------------------------------------------------- going back (going_back.cpp)

// The move log replays exactly, so a point of the game is rebuilt from a snapshot kept before it
// and a replay of the log's bytes after that snapshot: a few snapshots kept, at most
// most_kept_snapshots, further apart as the game grows.
constexpr int32_t first_snapshot_spacing = 1024; // bytes
constexpr size_t most_kept_snapshots = 64;       // about 1 MiB

// The game as the coach knows it starts now (the first block in play, or a slot loaded): every
// point from here on can be rebuilt.
void start_going_back();
// After every command: a snapshot now and then.
void keep_snapshot_now_and_then();
size_t kept_snapshot_count();
// Puts the rules at `position` of the game as it stands (a point since the last start), as they
// were when the game was there, but for the slot selected, which stays; the snapshots beyond it
// go. The move log is cut back to that byte.
void go_back_to(int32_t position);
// The rules at `position` as go_back_to puts them, the snapshots left as they are.
void rebuild_rules_at(int32_t position);
// Calls `look` with the rules at `position`, then puts them back as they are now: nothing of the
// game changes (the move log's bytes below now are written again as they were).
template <class F>
void look_back_at(int32_t position, F&& look)
{
    const game_snapshot now = take_game_snapshot();
    rebuild_rules_at(position);
    look();
    restore_game_snapshot(now);
}

// ---------------------------------------------------------------- the show (fewest_show.cpp)

// A command of the game ends the show, and so does a lock.
void end_fewest_show();
