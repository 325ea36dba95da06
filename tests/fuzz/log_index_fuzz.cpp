// Fuzz target for the viewer's seek engine: any log, indexed, then put at positions in any
// order must give the very game a straight replay gives there (state, recorded log, the locks
// around it), positions outside the log clamped to it.
//
// Input: one byte of block options (1 -longboi, 2 -tgirl, else none), one byte with the number
// of seeks (up to 15), three bytes for each seek (a position, from one byte before the log to
// one beyond it), then the log. Logs beyond 4096 bytes have more than one kept snapshot.
#include "fuzz_check.h"
#include "game/game.h"
#include "input/input.h"
#include "studio/log_index.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

struct reference {
    game_snapshot state;
    std::string recorded;
};

void start_game(uint32_t options)
{
    reset_game_state();
    rules_messages = 0;
    if (options % 4 == 1) {
        apply_block_option("-longboi");
    } else if (options % 4 == 2) {
        apply_block_option("-tgirl");
    }
    spawn_block();
}

std::string recorded_log()
{
    std::string recorded;
    for (int32_t i = 0; i < move_count; i++) {
        recorded += move_log_at(i);
    }
    return recorded;
}

// The game at each position asked for, and every lock, by one replay from the start.
std::map<int64_t, reference> replay_straight(uint32_t options, const std::vector<int64_t>& wanted,
                                             std::vector<int64_t>* locks)
{
    std::map<int64_t, reference> found;
    start_game(options);
    const int64_t size = static_cast<int64_t>(log_bytes.size());
    for (int64_t position = 0;; position++) {
        if (std::find(wanted.begin(), wanted.end(), position) != wanted.end()) {
            found[position] = {take_game_snapshot(), recorded_log()};
        }
        if (position == size) {
            break;
        }
        const int32_t locked_before = blocks_locked;
        carry_out_replayed_byte(log_bytes[static_cast<size_t>(position)]);
        if (blocks_locked != locked_before) {
            locks->push_back(position + 1);
        }
    }
    return found;
}

MORVAT_FUZZ_CHECKER void check_locks_around(const std::vector<int64_t>& locks, int64_t position, int64_t size)
{
    const auto after = std::upper_bound(locks.begin(), locks.end(), position);
    check(next_lock_position(position) == (after == locks.end() ? size : *after));
    const auto at_or_after = std::lower_bound(locks.begin(), locks.end(), position);
    check(previous_lock_position(position) == (at_or_after == locks.begin() ? 0 : *(at_or_after - 1)));
    check(locks_through(position) == after - locks.begin());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint32_t options = take_number(&data, &size, 1);
    const uint32_t seek_count = take_number(&data, &size, 1) % 16;
    std::vector<uint32_t> numbers;
    for (uint32_t i = 0; i < seek_count; i++) {
        numbers.push_back(take_number(&data, &size, 3));
    }
    // From one byte before the log's start to one beyond its end.
    std::vector<int64_t> seeks;
    for (const uint32_t number : numbers) {
        seeks.push_back(static_cast<int64_t>(number % (size + 3)) - 1);
    }
    close_log_index();
    log_bytes.assign(data, data + size);
    const int64_t log_size = static_cast<int64_t>(size);
    std::vector<int64_t> clamped;
    for (const int64_t seek : seeks) {
        clamped.push_back(std::clamp<int64_t>(seek, 0, log_size));
    }
    std::vector<int64_t> locks;
    const std::map<int64_t, reference> straight = replay_straight(options, clamped, &locks);

    start_game(options);
    index_log();
    check(log_position == log_size);
    check(lock_count() == static_cast<int64_t>(locks.size()));
    for (size_t k = 0; k < locks.size(); k++) {
        check(lock_position(static_cast<int64_t>(k)) == locks[k]);
    }
    for (size_t i = 0; i < seeks.size(); i++) {
        seek_log_position(seeks[i]);
        check(log_position == clamped[i]);
        const reference& expected = straight.at(clamped[i]);
        check(same_game_state(take_game_snapshot(), expected.state));
        // The rules' log holds what was recorded since the index last let it forget.
        const int32_t kept = move_log_first_kept();
        check(kept <= move_count &&
              recorded_log().substr(static_cast<size_t>(kept)) == expected.recorded.substr(static_cast<size_t>(kept)));
        check_locks_around(locks, clamped[i], log_size);
    }
    return 0;
}
