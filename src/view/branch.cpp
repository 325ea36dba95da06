// Branches of the log shown, as F and G open them.
#include "view/branch.h"
#include "game/game.h"
#include "solve/check.h"
#include "studio/lock_cost_track.h"
#include "studio/log_index.h"
#include "view/view_host.h"

#include <new>

namespace {

// The log shown and its index are kept aside while a branch is indexed: memory that runs out on
// the way gives the log back as it was.
void give_back(log_index_state* log)
{
    give_back_log_index(log);
    put_the_rules_back();
}

} // namespace

int32_t log_first_type()
{
    return block_type_count == 1 ? block_type : 0;
}

void put_the_rules_back()
{
    const int64_t position = log_position;
    restore_kept_snapshot(0);
    log_position = 0;
    seek_log_position(position);
}

void open_branch(const std::string& bytes, int64_t position)
{
    const int32_t first_type = log_first_type();
    const int32_t type_count = block_type_count;
    log_index_state before = take_log_index();
    try {
        log_bytes.assign(bytes.begin(), bytes.end());
        solve::start_new_game(first_type, type_count);
        index_log();
    } catch (const std::bad_alloc&) {
        give_back(&before);
        throw;
    }
    seek_log_position(position);
    start_lock_cost_track();
    tell_host_of_branch(bytes, position);
}
