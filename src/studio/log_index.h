// A move log opened for going back and forth through its game: the rules can be put at any
// position of the log (the first i bytes carried out) at once, forwards or backwards.
//
// One pass at opening carries out the whole log, keeps a snapshot of the whole rules state
// every `snapshot_interval` bytes and notes where each block locked. A seek then restores the
// nearest snapshot at or before the position and carries out at most snapshot_interval - 1
// bytes (or goes on from where the rules are, when that is nearer).
//
// Memory follows the log: its bytes, one bit a byte for the locks (with a count every 512
// bytes, so that the arrows and the bar's piece number are a few steps), and at most
// max_kept_snapshots snapshots of about a kilobyte. The rules' move log keeps only what was
// recorded since the nearest snapshot (see forget_move_log): the viewer needs the count of the
// commands, and the log's bytes are here.
//
// Headless: it links the rules alone.
#pragma once

#include "game/game.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A snapshot as the index keeps it: the whole rules state, the grid's cells beyond the
// playfield only when one of them is not 0 (the rules never write there).
struct kept_grid {
    std::array<int32_t, grid_width * grid_height> playfield;
    std::vector<int32_t> beyond; // cells grid_width * grid_height and up, or none when all are 0
};
template <class T>
struct kept_form {
    using type = T;
};
template <>
struct kept_form<playfield_cells> {
    using type = kept_grid;
};
struct kept_snapshot {
#define MORVAT_KEPT_FIELD(field_type, name, start) kept_form<field_type>::type name;
    GAME_STATE_VARIABLES(MORVAT_KEPT_FIELD)
#undef MORVAT_KEPT_FIELD
};

extern std::vector<unsigned char> log_bytes;      // the whole log, as read from its file
extern int64_t log_position;                      // bytes of the log the rules have carried out
extern int64_t snapshot_interval;                 // bytes between two kept snapshots
extern std::vector<kept_snapshot> kept_snapshots; // [k]: the rules at position k * snapshot_interval

// Puts the rules where kept snapshot k has them (log_position is the caller's to set).
void restore_kept_snapshot(size_t k);

// Reads the whole file into log_bytes. Returns "" on success, else why it failed: it cannot be
// read, it is longer than a move log can be (move_log_limit bytes; a device without end such as
// /dev/zero too), or there is not enough memory for it. log_bytes is empty after a failure.
std::string read_log_file(const char* path);

// Snapshots every this many bytes: at least min_snapshot_interval, and more for a log so long
// that max_kept_snapshots would not do, so memory stays bounded.
constexpr int64_t min_snapshot_interval = 4096;
constexpr int64_t max_kept_snapshots = 1024;
int64_t snapshot_interval_for(int64_t log_size);

// The one pass over log_bytes, from the rules' state now, which is taken as position 0 (the
// caller has reset the rules, applied the block options and spawned the first block). Leaves
// the rules at the end of the log.
void index_log();

// Puts the rules at `position` (clamped to 0 .. log size).
void seek_log_position(int64_t position);

// The locks: how many there are in the whole log, and the position just after lock k (0 the
// first), ascending.
int64_t lock_count();
int64_t lock_position(int64_t k);

// Where the arrows go: the first lock position after `position`, or the end of the log when
// no lock comes later; the last lock position before it, or 0.
int64_t next_lock_position(int64_t position);
int64_t previous_lock_position(int64_t position);
// Locks at or before `position`: the block in play there is block number this + 1.
int64_t locks_through(int64_t position);

// The log and its whole index, taken out of the engine and put back as they were: a caller that
// indexes another log for a while (the viewer's F, whose branch may run out of memory) keeps the
// shown one aside this way. Taking leaves the engine with no log.
struct log_index_state {
    std::vector<unsigned char> bytes;
    std::vector<kept_snapshot> snapshots;
    std::vector<uint64_t> lock_bits;
    std::vector<uint32_t> locks_before;
    int64_t locks = 0;
    int64_t interval = 0;
    int64_t position = 0; // log_position: giving back puts it back, the rules are the caller's
};
log_index_state take_log_index();
void give_back_log_index(log_index_state* state);

// Forgets the log and its index (for tests that open several logs).
void close_log_index();
