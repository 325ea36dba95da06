// Seeking in a move log: kept snapshots of the rules and the positions of the locks.
#include "studio/log_index.h"

#include "input/input.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

std::vector<unsigned char> log_bytes;
int64_t log_position;
int64_t snapshot_interval;
std::vector<kept_snapshot> kept_snapshots;

namespace {

std::string too_long(const char* path)
{
    return std::string("\"") + path + "\" is longer than a move log can be (" + std::to_string(move_log_limit) +
           " bytes)";
}

// The file's bytes into log_bytes, at most move_log_limit + 1 of them; "" or what failed.
std::string read_bounded(const char* path, FILE* file)
{
    struct stat status {};
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode)) {
        if (status.st_size > move_log_limit) {
            return too_long(path); // refused before a byte is read
        }
        log_bytes.reserve(static_cast<size_t>(status.st_size));
    }
    unsigned char chunk[1 << 16];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (log_bytes.size() + got > static_cast<size_t>(move_log_limit)) {
            return too_long(path); // a device or a pipe without end (/dev/zero)
        }
        log_bytes.insert(log_bytes.end(), chunk, chunk + got);
    }
    if (std::ferror(file)) {
        return std::string("cannot read \"") + path + "\": " + std::strerror(errno);
    }
    return "";
}

} // namespace

std::string read_log_file(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return std::string("cannot open \"") + path + "\": " + std::strerror(errno);
    }
    log_bytes.clear();
    std::string problem;
    try {
        problem = read_bounded(path, file);
    } catch (const std::bad_alloc&) {
        problem = std::string("cannot read \"") + path + "\": not enough memory (" + std::to_string(log_bytes.size()) +
                  " bytes read)";
    }
    std::fclose(file);
    if (!problem.empty()) {
        log_bytes = {};
    }
    return problem;
}

int64_t snapshot_interval_for(int64_t log_size)
{
    const int64_t spread = (log_size + max_kept_snapshots - 1) / max_kept_snapshots;
    return std::max(min_snapshot_interval, spread);
}

namespace {

// ---------------------------------------------------------------- the locks

// Bit i of the words is set when the byte at i locked a block: lock position i + 1. Beside
// them, the locks below every 512th bit, so that counting the locks up to a position is a
// look-up and at most eight words.
constexpr int64_t bits_per_word = 64;
constexpr int64_t words_per_count = 8;
std::vector<uint64_t> lock_bits;
std::vector<uint32_t> locks_before; // [c]: the locks below bit c * words_per_count * 64
int64_t locks_in_log;

void note_lock_by_byte(int64_t index)
{
    lock_bits[static_cast<size_t>(index / bits_per_word)] |= uint64_t{1} << (index % bits_per_word);
}

void count_locks()
{
    locks_before.assign(lock_bits.size() / words_per_count + 1, 0);
    uint32_t count = 0;
    for (size_t w = 0; w < lock_bits.size(); w++) {
        count += static_cast<uint32_t>(std::popcount(lock_bits[w]));
        if ((w + 1) % words_per_count == 0) {
            locks_before[(w + 1) / words_per_count] = count;
        }
    }
    locks_in_log = count;
}

// The locks by the bytes below index `bit` (0 to the log's size).
int64_t locks_below(int64_t bit)
{
    if (locks_before.empty()) {
        return 0; // no log indexed
    }
    const int64_t word = bit / bits_per_word;
    int64_t count = locks_before[static_cast<size_t>(word / words_per_count)];
    for (int64_t w = word / words_per_count * words_per_count; w < word; w++) {
        count += std::popcount(lock_bits[static_cast<size_t>(w)]);
    }
    const int64_t within = bit % bits_per_word;
    if (within != 0) {
        count += std::popcount(lock_bits[static_cast<size_t>(word)] & ((uint64_t{1} << within) - 1));
    }
    return count;
}

// ---------------------------------------------------------------- kept snapshots

template <class T>
void keep_value(T& kept, const T& value)
{
    copy_state_value(kept, value);
}

void keep_value(kept_grid& kept, const playfield_cells& cells)
{
    constexpr size_t playfield = grid_width * grid_height;
    std::copy_n(cells, playfield, kept.playfield.begin());
    if (std::any_of(cells + playfield, cells + grid_capacity, [](int32_t cell) { return cell != 0; })) {
        kept.beyond.assign(cells + playfield, cells + grid_capacity);
    } else {
        kept.beyond.clear();
    }
}

template <class T>
void unkeep_value(T& value, const T& kept)
{
    copy_state_value(value, kept);
}

void unkeep_value(playfield_cells& cells, const kept_grid& kept)
{
    constexpr size_t playfield = grid_width * grid_height;
    std::copy(kept.playfield.begin(), kept.playfield.end(), cells);
    if (kept.beyond.empty()) {
        std::fill(cells + playfield, cells + grid_capacity, 0);
    } else {
        std::copy(kept.beyond.begin(), kept.beyond.end(), cells + playfield);
    }
}

kept_snapshot take_kept_snapshot()
{
    const game_snapshot whole = take_game_snapshot();
    kept_snapshot kept;
#define KEEP_ONE(type, name, start) keep_value(kept.name, whole.name);
    GAME_STATE_VARIABLES(KEEP_ONE)
#undef KEEP_ONE
    return kept;
}

int64_t log_size()
{
    return static_cast<int64_t>(log_bytes.size());
}

// The rules have carried out more than an interval's bytes since the log last forgot: what
// they recorded goes, the count stays.
void forget_recorded_log_now_and_then()
{
    if (move_count - move_log_first_kept() > snapshot_interval) {
        forget_move_log();
    }
}

void carry_out_log_up_to(int64_t position)
{
    for (; log_position < position; log_position++) {
        carry_out_replayed_byte(log_bytes[static_cast<size_t>(log_position)]);
    }
}

} // namespace

void restore_kept_snapshot(size_t k)
{
    const kept_snapshot& kept = kept_snapshots[k];
    game_snapshot whole;
#define UNKEEP_ONE(type, name, start) unkeep_value(whole.name, kept.name);
    GAME_STATE_VARIABLES(UNKEEP_ONE)
#undef UNKEEP_ONE
    restore_game_snapshot(whole);
}

void index_log()
{
    snapshot_interval = snapshot_interval_for(log_size());
    kept_snapshots.clear();
    kept_snapshots.reserve(static_cast<size_t>(log_size() / snapshot_interval + 1));
    lock_bits.assign(static_cast<size_t>(log_size() / bits_per_word + 1), 0);
    kept_snapshots.push_back(take_kept_snapshot());
    log_position = 0;
    while (log_position < log_size()) {
        const int64_t end = std::min(log_size(), log_position + snapshot_interval);
        for (; log_position < end; log_position++) {
            const int32_t locked_before = blocks_locked;
            carry_out_replayed_byte(log_bytes[static_cast<size_t>(log_position)]);
            if (blocks_locked != locked_before) {
                note_lock_by_byte(log_position);
            }
        }
        forget_move_log();
        if (log_position % snapshot_interval == 0) {
            kept_snapshots.push_back(take_kept_snapshot());
        }
    }
    count_locks();
}

void seek_log_position(int64_t position)
{
    position = std::clamp<int64_t>(position, 0, log_size());
    const int64_t kept = position / snapshot_interval;
    const int64_t kept_position = kept * snapshot_interval;
    // Going on from where the rules are is the shorter way whenever they stand between the
    // kept snapshot and the position.
    if (position < log_position || log_position < kept_position) {
        restore_kept_snapshot(static_cast<size_t>(kept));
        log_position = kept_position;
        forget_move_log(); // what the log held was recorded elsewhere in the game
    }
    forget_recorded_log_now_and_then();
    carry_out_log_up_to(position);
}

int64_t lock_count()
{
    return locks_in_log;
}

int64_t lock_position(int64_t k)
{
    // The last count at or below k, then the word, then the bit.
    const auto after = std::upper_bound(locks_before.begin(), locks_before.end(), static_cast<uint32_t>(k));
    const int64_t block = (after - locks_before.begin()) - 1;
    int64_t left = k - locks_before[static_cast<size_t>(block)];
    for (int64_t w = block * words_per_count;; w++) {
        uint64_t bits = lock_bits[static_cast<size_t>(w)];
        const int count = std::popcount(bits);
        if (left < count) {
            for (; left > 0; left--) {
                bits &= bits - 1;
            }
            return w * bits_per_word + std::countr_zero(bits) + 1;
        }
        left -= count;
    }
}

int64_t next_lock_position(int64_t position)
{
    const int64_t before = locks_through(position);
    return before < locks_in_log ? lock_position(before) : log_size();
}

int64_t previous_lock_position(int64_t position)
{
    const int64_t before = position <= 0 ? 0 : locks_through(position - 1);
    return before == 0 ? 0 : lock_position(before - 1);
}

int64_t locks_through(int64_t position)
{
    return locks_below(std::clamp<int64_t>(position, 0, log_size()));
}

void close_log_index()
{
    log_bytes = {};
    kept_snapshots = {};
    lock_bits = {};
    locks_before = {};
    locks_in_log = 0;
    log_position = 0;
    snapshot_interval = 0;
}

log_index_state take_log_index()
{
    log_index_state state{
        std::move(log_bytes), std::move(kept_snapshots), std::move(lock_bits), std::move(locks_before),
        locks_in_log,         snapshot_interval,         log_position};
    close_log_index();
    return state;
}

void give_back_log_index(log_index_state* state)
{
    log_bytes = std::move(state->bytes);
    kept_snapshots = std::move(state->snapshots);
    lock_bits = std::move(state->lock_bits);
    locks_before = std::move(state->locks_before);
    locks_in_log = state->locks;
    snapshot_interval = state->interval;
    log_position = state->position;
}
