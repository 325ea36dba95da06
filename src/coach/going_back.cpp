// Going back in the game as it stands: a few snapshots of the whole rules kept as the game goes,
// and any point since the last start rebuilt from the one before it and a replay of the move
// log's bytes after it (the log replays exactly: no clock, no chance). Memory stays bounded: at
// most most_kept_snapshots snapshots, twice as far apart each time they would be more.
#include "coach/coach_state.h"
#include "input/input.h"

#include <algorithm>
#include <memory>

namespace {

// By move_count, ascending; [0] where the game starts. Each on its own, so that thinning them out
// moves pointers, not 16 KiB records, within a frame.
std::vector<std::unique_ptr<game_snapshot>> snapshots;
int64_t spacing = first_snapshot_spacing;

void keep_snapshot()
{
    snapshots.push_back(std::make_unique<game_snapshot>(take_game_snapshot()));
}

// Every other snapshot goes but the first: the rest stand twice as far apart.
void thin_out_snapshots()
{
    size_t kept = 1;
    for (size_t i = 2; i < snapshots.size(); i += 2) {
        snapshots[kept++] = std::move(snapshots[i]);
    }
    snapshots.resize(kept);
    spacing *= 2;
}

} // namespace

void start_going_back()
{
    snapshots.clear();
    snapshots.reserve(most_kept_snapshots + 1);
    keep_snapshot();
    spacing = first_snapshot_spacing;
}

void keep_snapshot_now_and_then()
{
    if (move_count < snapshots.back()->move_count + spacing) {
        return;
    }
    keep_snapshot();
    if (snapshots.size() > most_kept_snapshots) {
        thin_out_snapshots();
    }
}

size_t kept_snapshot_count()
{
    return snapshots.size();
}

void rebuild_rules_at(int32_t position)
{
    const auto after =
        std::upper_bound(snapshots.begin(), snapshots.end(), position,
                         [](int32_t p, const std::unique_ptr<game_snapshot>& s) { return p < s->move_count; });
    const game_snapshot& from = **(after - 1); // [0] stands at the start, at or before every point
    const int32_t slot = save_index;           // the player's choice, not the game's
    const int32_t messages = rules_messages;
    restore_game_snapshot(from);
    rules_messages = 0; // the rules said it all the first time
    for (int32_t i = from.move_count; i < position; i++) {
        carry_out_replayed_byte(static_cast<unsigned char>(move_log_at(i)));
    }
    rules_messages = messages;
    save_index = slot;
}

void go_back_to(int32_t position)
{
    rebuild_rules_at(position);
    while (snapshots.size() > 1 && snapshots.back()->move_count > position) {
        snapshots.pop_back();
    }
}
