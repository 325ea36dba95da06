// The cost of the lock before a position, by the seek engine and a lock cost watch.
#include "studio/last_lock_cost.h"

#include "studio/log_index.h"
#include "input/commands.h"

namespace {

// Where the block that locked at lock_end (the position just after its S) came into play: the
// previous lock, or a hold after it (a command that always brings in a block).
int64_t came_into_play(int64_t previous_lock, int64_t lock_end)
{
    for (int64_t i = lock_end - 1; i > previous_lock; i--) {
        const command_info* command = logged_command(log_bytes[static_cast<size_t>(i - 1)]);
        if (command != nullptr && command->brings == brings_in::always) {
            return i;
        }
    }
    return previous_lock;
}

struct kept_cost {
    const unsigned char* log = nullptr;
    size_t size = 0;
    int64_t lock_end = -1;
    solve::lock_cost cost;
};

kept_cost kept;

} // namespace

std::optional<lock_in_log> last_lock_in_log(int64_t position)
{
    const int64_t locks = locks_through(position);
    if (locks == 0) {
        return std::nullopt;
    }
    const int64_t lock_end = lock_position(locks - 1);
    const int64_t previous_lock = locks >= 2 ? lock_position(locks - 2) : 0;
    return lock_in_log{locks, came_into_play(previous_lock, lock_end), lock_end};
}

std::optional<solve::lock_cost> last_lock_cost(int64_t position)
{
    const std::optional<lock_in_log> lock = last_lock_in_log(position);
    if (!lock) {
        return std::nullopt;
    }
    const int64_t lock_end = lock->end;
    if (kept.log == log_bytes.data() && kept.size == log_bytes.size() && kept.lock_end == lock_end) {
        return kept.cost;
    }
    const int64_t back_to = log_position;
    const int64_t came_in = lock->came_in;
    seek_log_position(came_in);
    solve::lock_cost_watch watch;
    watch.start();
    solve::lock_cost cost;
    for (int64_t p = came_in; p < lock_end; p++) {
        watch.before_byte();
        seek_log_position(p + 1);
        watch.after_byte(log_bytes[static_cast<size_t>(p)], &cost);
    }
    seek_log_position(back_to);
    kept = {log_bytes.data(), log_bytes.size(), lock_end, cost};
    return cost;
}
