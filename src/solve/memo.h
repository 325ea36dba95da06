// What a search remembers: the positions already searched, and the placements of playfields
// seen before. Both are tables of fixed size.
#pragma once

#include "solve/position.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace solve {

// A position in words: five rows of ten bits a word, and above them the block in play, the
// held one and the cycle; then, for stacks built with clears, the block types of the cells.
constexpr int core_key_words = 4;
constexpr int kinds_key_words = 12;
constexpr int most_key_words = core_key_words + kinds_key_words;

// For goals that count rows (counts_rows) the rows cleared since the start are in the key too.
void key_of(const position& p, bool with_kinds, bool with_rows, uint64_t* key);
// A piece in 14 bits: x from -4 and y from -4 as the placement search has them.
uint64_t piece_bits(const piece& p);

// The positions already searched with some blocks left, and the fewest bytes each was reached
// with. A table of fixed size: a position that finds its bucket full takes the place of the one
// with the fewest blocks left (the smallest search to do again). Several threads may use it: a
// bucket is read and written under one of a set of locks.
class memo_table {
public:
    memo_table(size_t bytes, int key_words);

    // True when the position (its key) was searched before with `left` blocks left at no more
    // bytes; otherwise it is noted at `bytes`.
    bool seen_at_no_more(const uint64_t* key, int left, int bytes);

private:
    static constexpr int slots_per_bucket = 4;
    int key_words_;
    int slot_words_; // the key, then (left + 1) << 32 | bytes; 0 for an empty slot
    size_t bucket_count_;
    struct free_words {
        void operator()(uint64_t* words) const;
    };
    std::unique_ptr<uint64_t[], free_words> words_;
    std::array<std::mutex, 256> locks_;
};

// A placement as a turn keeps it: the cells and the commands.
struct placed {
    cells locked;
    int16_t commands;
};

// The placements of playfields seen before, for a block at a place: the same playfield comes
// back with other blocks held or to come. A table of fixed size; a newer playfield takes the
// place of the older one in its slot. One a thread. Only those on row `lowest_top` or lower, as
// placement_generator makes them.
class placement_cache {
public:
    const std::vector<placed>& placements_of(const field& f, const piece& start, move_set moves, int lowest_top);

private:
    struct entry {
        bool used = false;
        field f;
        piece start;
        int lowest_top = every_row;
        std::vector<placed> list;
    };
    std::vector<entry> entries_ = std::vector<entry>(4096);
    placement_generator generator_;
};

} // namespace solve
