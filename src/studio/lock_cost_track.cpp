// Every lock's cost, a slice a frame, beside the viewer's own position.
#include "studio/lock_cost_track.h"
#include "studio/log_index.h"
#include "input/input.h"

#include <algorithm>

namespace {

// The pass and the viewer share one set of rules, so the pass swaps its own snapshot in for a
// slice and out again. It starts from kept snapshot 0, so index_log must have run first. The
// column functions rely on costs[i] belonging to the lock at lock_position(i).
struct cost_pass {
    game_snapshot rules;          // where the pass stands
    int64_t position = 0;         // bytes of the log it has carried out
    solve::lock_cost_watch watch; // the block in play there
    std::vector<solve::lock_cost> costs;
};

cost_pass pass;

constexpr int64_t bytes_between_looks = 256; // at the clock

// A lock on the log's last byte has position == size, which would give column `columns`, hence the
// cap: with size 1000 and 100 columns, 995 gives 99 and 1000 gives 100, capped to 99.
int64_t column_of(int64_t position, int32_t columns)
{
    const int64_t size = static_cast<int64_t>(log_bytes.size());
    return size == 0 ? 0 : std::min<int64_t>(columns - 1, position * columns / size);
}

int32_t extra_of(const solve::lock_cost& cost)
{
    // A negative fewest counts as no extra, so such a lock gets no mark.
    return cost.fewest >= 0 && cost.used > cost.fewest ? cost.used - cost.fewest : 0;
}

} // namespace

void start_lock_cost_track()
{
    const game_snapshot shown = take_game_snapshot();
    restore_kept_snapshot(0);
    pass.rules = take_game_snapshot();
    pass.position = 0;
    pass.costs.clear();
    pass.costs.reserve(static_cast<size_t>(lock_count()));
    pass.watch.start();
    restore_game_snapshot(shown);
}

bool go_on_with_lock_costs(std::chrono::microseconds slice)
{
    const int64_t size = static_cast<int64_t>(log_bytes.size());
    if (pass.position >= size) {
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + slice;
    const game_snapshot shown = take_game_snapshot();
    restore_game_snapshot(pass.rules);
    const int32_t messages = rules_messages;
    rules_messages = 0;
    // At least one batch runs even for a zero slice, so every call gets further; the clock is read
    // only between batches.
    do {
        const int64_t stop = std::min(size, pass.position + bytes_between_looks);
        for (; pass.position < stop; pass.position++) {
            const unsigned char byte = log_bytes[static_cast<size_t>(pass.position)];
            solve::lock_cost cost;
            pass.watch.before_byte();
            carry_out_replayed_byte(byte);
            if (pass.watch.after_byte(byte, &cost)) {
                pass.costs.push_back(cost);
            }
        }
    } while (pass.position < size && std::chrono::steady_clock::now() < until);
    rules_messages = messages;
    // Saved before the viewer's rules return, or the next slice would resume from the wrong state.
    pass.rules = take_game_snapshot();
    restore_game_snapshot(shown);
    return pass.position < size;
}

const std::vector<solve::lock_cost>& lock_costs_known()
{
    return pass.costs;
}

std::vector<int32_t> worst_extra_by_column(int32_t columns)
{
    std::vector<int32_t> worst(static_cast<size_t>(std::max(columns, 0)), 0);
    // With columns at 0 or below, worst is empty and must not be indexed.
    for (size_t i = 0; i < pass.costs.size() && !worst.empty(); i++) {
        int32_t& column = worst[static_cast<size_t>(column_of(lock_position(static_cast<int64_t>(i)), columns))];
        column = std::max(column, extra_of(pass.costs[i]));
    }
    return worst;
}

int64_t worst_lock_in_column(int32_t column, int32_t columns)
{
    int64_t worst = -1;
    for (size_t i = 0; i < pass.costs.size(); i++) {
        // The strict comparison keeps the earliest of equals: extras 2, 5, 5 choose the second
        // lock.
        if (column_of(lock_position(static_cast<int64_t>(i)), columns) == column && extra_of(pass.costs[i]) > 0 &&
            (worst < 0 || extra_of(pass.costs[i]) > extra_of(pass.costs[static_cast<size_t>(worst)]))) {
            worst = static_cast<int64_t>(i);
        }
    }
    return worst;
}
