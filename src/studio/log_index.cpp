// Seeking in a move log: kept snapshots of the rules and the positions of the locks.
#include "studio/log_index.h"

#include "input/input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

std::vector<unsigned char> log_bytes;
int64_t log_position;
int64_t snapshot_interval;
std::vector<game_snapshot> kept_snapshots;
std::vector<int64_t> lock_positions;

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

int64_t log_size()
{
    return static_cast<int64_t>(log_bytes.size());
}

void carry_out_log_up_to(int64_t position)
{
    for (; log_position < position; log_position++) {
        carry_out_replayed_byte(log_bytes[static_cast<size_t>(log_position)]);
    }
}

} // namespace

void index_log()
{
    snapshot_interval = snapshot_interval_for(log_size());
    kept_snapshots.clear();
    lock_positions.clear();
    kept_snapshots.reserve(static_cast<size_t>(log_size() / snapshot_interval + 1));
    kept_snapshots.push_back(take_game_snapshot());
    log_position = 0;
    while (log_position < log_size()) {
        const int32_t locked_before = blocks_locked;
        carry_out_replayed_byte(log_bytes[static_cast<size_t>(log_position)]);
        log_position++;
        if (blocks_locked != locked_before) {
            lock_positions.push_back(log_position);
        }
        if (log_position % snapshot_interval == 0) {
            kept_snapshots.push_back(take_game_snapshot());
        }
    }
}

void seek_log_position(int64_t position)
{
    position = std::clamp<int64_t>(position, 0, log_size());
    const int64_t kept = position / snapshot_interval;
    const int64_t kept_position = kept * snapshot_interval;
    // Going on from where the rules are is the shorter way whenever they stand between the
    // kept snapshot and the position.
    if (position < log_position || log_position < kept_position) {
        restore_game_snapshot(kept_snapshots[static_cast<size_t>(kept)]);
        log_position = kept_position;
    }
    carry_out_log_up_to(position);
}

int64_t next_lock_position(int64_t position)
{
    const auto next = std::upper_bound(lock_positions.begin(), lock_positions.end(), position);
    return next == lock_positions.end() ? log_size() : *next;
}

int64_t previous_lock_position(int64_t position)
{
    const auto next = std::lower_bound(lock_positions.begin(), lock_positions.end(), position);
    return next == lock_positions.begin() ? 0 : *(next - 1);
}

int64_t locks_through(int64_t position)
{
    return std::upper_bound(lock_positions.begin(), lock_positions.end(), position) - lock_positions.begin();
}

void close_log_index()
{
    log_bytes = {};
    kept_snapshots = {};
    lock_positions = {};
    log_position = 0;
    snapshot_interval = 0;
}
