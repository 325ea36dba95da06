// The positions already searched and the placements kept: hashing, buckets and replacement.
#include "solve/memo.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

namespace solve {

// Type takes bits 0 to 2, turns 3 and 4, x + 4 bits 5 to 8, and y + 4 the bits from 9 up. Adding 4
// keeps coordinates down to -4 from going negative and spilling over the other fields. Type 2,
// turns 1, x 3, y 0 gives 2 + 8 + 224 + 2048 = 2282.
uint64_t piece_bits(const piece& p)
{
    return static_cast<uint64_t>(p.type) | static_cast<uint64_t>(p.turns) << 3 | static_cast<uint64_t>(p.x + 4) << 5 |
           static_cast<uint64_t>(p.y + 4) << 9;
}

// Packs the position without loss, so equal keys mean equal packed fields. Five rows of 10 cells
// fill the low 50 bits of a word, and the 14 bits above carry the rest of the state. `key` needs
// room for core_key_words words, or four times that with kinds.
void key_of(const position& p, bool with_kinds, bool with_rows, uint64_t* key)
{
    for (int w = 0; w < core_key_words; w++) {
        key[w] = 0;
        for (int r = 0; r < 5; r++) {
            key[w] |= static_cast<uint64_t>(p.f.rows[w * 5 + r]) << (r * grid_width);
        }
    }
    key[0] |= piece_bits(p.active) << 50;
    key[1] |= (static_cast<uint64_t>(p.held.type) | static_cast<uint64_t>(p.held.turns) << 3 |
               static_cast<uint64_t>(p.hold_used) << 5 | static_cast<uint64_t>(p.compacting) << 6)
              << 50;
    key[2] |= (static_cast<uint64_t>(p.block_type) | static_cast<uint64_t>(p.type_count) << 3) << 50;
    if (with_rows) {
        key[3] |= static_cast<uint64_t>(p.rows_cleared) << 50;
    }
    if (with_kinds) {
        for (int plane = 0; plane < 3; plane++) {
            for (int w = 0; w < core_key_words; w++) {
                uint64_t word = 0;
                for (int r = 0; r < 5; r++) {
                    word |= static_cast<uint64_t>(p.kinds[plane].rows[w * 5 + r]) << (r * grid_width);
                }
                key[core_key_words + plane * core_key_words + w] = word;
            }
        }
    }
}

// ---------------------------------------------------------------- positions already searched

memo_table::memo_table(size_t bytes, int key_words)
    : key_words_(key_words), slot_words_(key_words + 1),
      bucket_count_(std::bit_floor(std::max<size_t>(bytes / (8 * (key_words + 1) * slots_per_bucket), 1))),
      // Zeroed by the system page by page as the search reaches it, not all at the start.
      words_(static_cast<uint64_t*>(
          std::calloc(bucket_count_ * slots_per_bucket * static_cast<size_t>(slot_words_), sizeof(uint64_t))))
{
    // calloc reports failure by returning null, not by throwing.
    if (words_ == nullptr) {
        throw std::bad_alloc();
    }
}

void memo_table::free_words::operator()(uint64_t* words) const
{
    std::free(words);
}

// Looks up and records in one step under the bucket's lock, so of two threads bringing the same
// position at the same cost, only one is told to go on.
bool memo_table::seen_at_no_more(const uint64_t* key, int left, int bytes)
{
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(left);
    for (int i = 0; i < key_words_; i++) {
        hash = (hash ^ key[i]) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 31;
    }
    // The mask picks a bucket only because bucket_count_ is a power of two.
    const size_t bucket = static_cast<size_t>(hash) & (bucket_count_ - 1);
    const std::lock_guard<std::mutex> hold_bucket(locks_[bucket % locks_.size()]);
    uint64_t* slots = words_.get() + bucket * slots_per_bucket * static_cast<size_t>(slot_words_);
    // The upper half is left + 1, so a zeroed slot never matches a real entry. Six blocks left at
    // 40 bytes store 7 above 40.
    const uint64_t value = static_cast<uint64_t>(left + 1) << 32 | static_cast<uint32_t>(bytes);
    uint64_t* replace = nullptr;
    for (int s = 0; s < slots_per_bucket; s++) {
        uint64_t* slot = slots + s * slot_words_;
        const uint64_t stored = slot[key_words_];
        if (stored >> 32 == static_cast<uint64_t>(left + 1) && std::equal(key, key + key_words_, slot)) {
            // With 40 stored, coming back at 40 or 45 is answered true; coming at 38 lowers the
            // record and lets the search go on.
            if (static_cast<int>(stored & 0xFFFFFFFF) <= bytes) {
                return true;
            }
            slot[key_words_] = value;
            return false;
        }
        // Empty slots count as 0 and go first, then the entry with the fewest blocks left. Losing
        // an entry only means a position may be searched again.
        if (replace == nullptr || stored >> 32 < replace[key_words_] >> 32) {
            replace = slot;
        }
    }
    std::copy(key, key + key_words_, replace);
    replace[key_words_] = value;
    return false;
}

// ---------------------------------------------------------------- placements kept

const std::vector<placed>& placement_cache::placements_of(const field& f, const piece& start, move_set moves,
                                                          int lowest_top)
{
    uint64_t key[core_key_words];
    position at;
    at.f = f;
    at.active = start;
    // Only the field and the block are set in `at`; the rest keeps its defaults and adds the same
    // bits to every key.
    key_of(at, false, false, key);
    uint64_t hash = 0;
    for (const uint64_t word : key) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    entry& e = entries_[static_cast<size_t>(hash) & (entries_.size() - 1)];
    // Different inputs can share an entry, so all are compared in full; lowest_top is not even in
    // the hash, and another value of it replaces the list.
    if (e.used && e.f == f && e.start == start && e.lowest_top == lowest_top) {
        return e.list;
    }
    e.used = true;
    e.f = f;
    e.start = start;
    e.lowest_top = lowest_top;
    e.list.clear();
    for (const placement& p : generator_.generate(f, start, moves, lowest_top)) {
        e.list.push_back({p.locked, static_cast<int16_t>(p.commands)});
    }
    return e.list;
}

} // namespace solve
