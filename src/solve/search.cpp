// The turn-by-turn searches: perfect clears and stacks to build.
#include "solve/search.h"

#include "input/input.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

namespace solve {

// ---------------------------------------------------------------- a position between commands

namespace {

int8_t next_type(int8_t type, int8_t count)
{
    return count == 1 ? type : static_cast<int8_t>((type + 1) % count);
}

int type_of_letter(char letter)
{
    for (int type = 0; type < block_type_total; type++) {
        if (block_types[type].id == letter) {
            return type;
        }
    }
    return -1;
}

// A held block as the search keeps it: where it comes back, turned as it was held.
piece held_piece(const piece& p)
{
    piece held = spawned_piece(p.type);
    held.turns = p.turns;
    return held;
}

} // namespace

position position_of_rules()
{
    position p;
    p.f = field_of_grid();
    p.active = piece_of_block(main_block);
    p.block_type = static_cast<int8_t>(block_type);
    p.type_count = static_cast<int8_t>(block_type_count);
    p.hold_used = hold_used != 0;
    if (p.hold_used) {
        p.held = held_piece(piece_of_block(hold_block));
    }
    p.compacting = lines_cleared_last > 0;
    return p;
}

position start_of_game(int32_t first_type, int32_t type_count)
{
    position p;
    p.block_type = static_cast<int8_t>(first_type);
    p.type_count = static_cast<int8_t>(type_count);
    p.active = spawned_piece(first_type);
    return p;
}

// As hold_current_block: the first hold takes the next block of the cycle; later ones swap,
// and the block from hold comes back at its spawn place, turned as it was held.
position after_hold(const position& p)
{
    position q = p;
    q.held = held_piece(p.active);
    if (!p.hold_used) {
        q.block_type = next_type(p.block_type, p.type_count);
        q.active = spawned_piece(q.block_type);
        q.hold_used = true;
    } else {
        q.active = p.held;
    }
    return q;
}

int after_lock(position* p, const cells& c)
{
    const int cleared = lock_cells(&p->f, c, &p->compacting);
    p->block_type = next_type(p->block_type, p->type_count);
    p->active = spawned_piece(p->block_type);
    return cleared;
}

namespace {

// after_lock that also keeps the block type of every cell in the three bit planes `kinds`:
// the planes go through the same stamp, clear and compaction as the cells.
void after_lock_keeping_kinds(position* p, const cells& c)
{
    const int kind = p->active.type + 1;
    field with_block = p->f;
    for (int r = 0; r < max_block_width; r++) {
        const int y = c.top + r;
        if (y >= 0 && y < grid_height) {
            with_block.rows[y] |= c.rows[r];
            for (int plane = 0; plane < 3; plane++) {
                if ((kind >> plane & 1) != 0) {
                    p->kinds[plane].rows[y] |= c.rows[r];
                }
            }
        }
    }
    after_lock(p, c);
    if (!p->compacting) {
        return; // nothing cleared, and nothing moves before the first clear
    }
    for (field& plane : p->kinds) {
        field next;
        int to = grid_height - 1;
        for (int y = grid_height - 1; y >= 0; y--) {
            if (with_block.rows[y] != 0 && with_block.rows[y] != full_row) {
                next.rows[to--] = plane.rows[y];
            }
        }
        plane = next;
    }
}

} // namespace

// ---------------------------------------------------------------- stack targets

namespace {

// A line of morvat-replay's report before its rows: a lower-case name, a space and a value.
bool is_report_line(const std::string& line)
{
    const size_t space = line.find(' ');
    if (space == std::string::npos || space == 0 || line.find(' ', space + 1) != std::string::npos ||
        space + 1 == line.size()) {
        return false;
    }
    return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(space),
                       [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string on_line(size_t number, const std::string& what)
{
    return "line " + std::to_string(number) + ": " + what;
}

} // namespace

std::optional<target_stack> read_target(const std::string& text, std::string* problem)
{
    std::vector<std::string> lines = lines_of(text);
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    size_t first = 0;
    while (first < lines.size() && is_report_line(lines[first])) {
        first++;
    }
    target_stack target;
    for (size_t i = first; i < lines.size(); i++) {
        const std::string& row = lines[i];
        const int y = static_cast<int>(i - first);
        if (y >= grid_height) {
            *problem = on_line(i + 1, "more than 20 rows");
            return std::nullopt;
        }
        if (row.size() != static_cast<size_t>(grid_width)) {
            *problem = on_line(i + 1, std::to_string(row.size()) + " characters, a row has 10");
            return std::nullopt;
        }
        for (int x = 0; x < grid_width; x++) {
            const char c = row[x];
            if (c != '.' && c != '#' && c != '+' && type_of_letter(c) < 0) {
                *problem = on_line(i + 1, "\"" + std::string(1, c) + "\" is none of . # + I T Z J O L S");
                return std::nullopt;
            }
            target.letters[y][x] = c;
            const row_bits bit = static_cast<row_bits>(1u << x);
            if (c == '+') {
                target.optional.rows[y] |= bit;
            } else if (c != '.') {
                target.cells.rows[y] |= bit;
            }
        }
        if (target.cells.rows[y] == full_row) {
            *problem = on_line(i + 1, "a full row, which the game clears at once");
            return std::nullopt;
        }
    }
    if (lines.size() - first != static_cast<size_t>(grid_height)) {
        *problem = on_line(lines.size() + 1, "missing, a stack has 20 rows");
        return std::nullopt;
    }
    return target;
}

// ---------------------------------------------------------------- searching

namespace {

constexpr int most_candidates = 64; // blocks that can come in the turns searched

// ---------------------------------------------------------------- what the search aims at

// The goal of a search and the facts about it that the pruning reads, made once.
struct goal {
    const target_stack* target = nullptr;          // null for a perfect clear
    bool clears = false;                           // build: rows may be cleared on the way
    bool letters = false;                          // build with clears: some cells want a block letter
    std::array<field, block_type_total> allowed{}; // build without clears: where each type may go
    field may_fill;                                // required and optional cells
    int required = 0;                              // the target's cells that must be filled
    int optional = 0;                              // the cells that may be
    int rows_kept = 0;                             // rows from the target's first row to the floor
};

goal goal_of(const target_stack* target, bool clears)
{
    goal g;
    g.target = target;
    if (target == nullptr) {
        return g;
    }
    g.clears = clears;
    for (int y = 0; y < grid_height; y++) {
        g.may_fill.rows[y] = target->cells.rows[y] | target->optional.rows[y];
        for (int x = 0; x < grid_width; x++) {
            const char letter = target->letters[y][x];
            g.letters = g.letters || type_of_letter(letter) >= 0;
            for (int type = 0; type < block_type_total; type++) {
                if (letter == '#' || letter == '+' || letter == block_types[type].id) {
                    g.allowed[type].rows[y] |= static_cast<row_bits>(1u << x);
                }
            }
        }
    }
    g.letters = g.letters && clears;
    g.required = target->cells.cell_count();
    g.optional = target->optional.cell_count();
    int first_row = 0;
    while (first_row < grid_height && g.may_fill.rows[first_row] == 0) {
        first_row++;
    }
    g.rows_kept = grid_height - first_row;
    return g;
}

// For a stack built with clears: the rows still to be cleared when `cells` are on the playfield
// and the blocks left bring 4 each, or -1 when no whole number of rows adds up.
int rows_to_clear(const goal& g, int cells)
{
    if (cells < g.required) {
        return -1;
    }
    const int most = (cells - g.required) / grid_width;
    return cells - most * grid_width <= g.required + g.optional ? most : -1;
}

// Whether `blocks` blocks can bring the playfield's cells to the goal.
bool cells_add_up(const goal& g, int cells, int blocks)
{
    const int total = cells + 4 * blocks;
    if (g.target == nullptr) {
        return total % grid_width == 0;
    }
    if (g.clears) {
        return rows_to_clear(g, total) >= 0;
    }
    return total >= g.required && total <= g.required + g.optional;
}

bool reached(const goal& g, const position& p)
{
    if (g.target == nullptr) {
        return p.f.empty();
    }
    for (int y = 0; y < grid_height; y++) {
        if ((g.target->cells.rows[y] & ~p.f.rows[y]) != 0 || (p.f.rows[y] & ~g.may_fill.rows[y]) != 0) {
            return false;
        }
    }
    if (!g.letters) {
        return true;
    }
    for (int y = 0; y < grid_height; y++) {
        for (int x = 0; x < grid_width; x++) {
            const int type = type_of_letter(g.target->letters[y][x]);
            int kind = 0;
            for (int plane = 0; plane < 3; plane++) {
                kind |= (p.kinds[plane].rows[y] >> x & 1) << plane;
            }
            if (type >= 0 && kind != type + 1) {
                return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- the pruning

int first_filled_row(const field& f)
{
    int y = 0;
    while (y < grid_height && f.rows[y] == 0) {
        y++;
    }
    return y;
}

// Filled rows from the first one down to the floor, none empty between: what the rules make,
// since a block locks only on something below it and clears are closed up at once.
bool stacked_from_the_floor(const field& f)
{
    for (int y = first_filled_row(f); y < grid_height; y++) {
        if (f.rows[y] == 0) {
            return false;
        }
    }
    return true;
}

// The lowest a block's top cell can sit in its matrix, over its turns.
int deepest_top_row(int type)
{
    int deepest = 0;
    for (int turns = 0; turns < 4; turns++) {
        deepest = std::max<int>(deepest, shape_of(type, turns).top_row);
    }
    return deepest;
}

// The fewest commands that can lock a block with its top cell on row `lowest_top` or lower:
// a command moves the matrix down at most one row, and the lock is one more. Only a T's kicked
// turn goes two rows down, and only next to the stack: a kick tries two rows lower only when one
// row lower is blocked, and above `stack_top` (the first row with a cell) only the walls block,
// alike on every row.
int fewest_to_reach(const piece& p, int lowest_top, int stack_top)
{
    const int rows = std::max(0, lowest_top - deepest_top_row(p.type) - p.y);
    if (block_types[p.type].id != 'T') {
        return rows + 1;
    }
    const int one_by_one = std::clamp(stack_top - 4 - p.y, 0, rows);
    return one_by_one + (rows - one_by_one + 1) / 2 + 1;
}

// How far a block can tip the balance of cells in even and odd columns (a full row has five of
// each): an upright I by 4, an upright T, a J or an L by 2, the others not at all.
int column_imbalance(int type)
{
    switch (block_types[type].id) {
    case 'I':
        return 4;
    case 'T':
    case 'J':
    case 'L':
        return 2;
    default:
        return 0;
    }
}

// The matrix columns a type's cells can take, over its turns.
row_bits columns_of_type(int type)
{
    static const std::array<row_bits, block_type_total> columns = [] {
        std::array<row_bits, block_type_total> of{};
        for (int t = 0; t < block_type_total; t++) {
            for (int turns = 0; turns < 4; turns++) {
                for (const row_bits row : shape_rows(t, turns)) {
                    of[static_cast<size_t>(t)] |= row;
                }
            }
        }
        return of;
    }();
    return columns[static_cast<size_t>(type)];
}

// The fewest moves aside, and turns when `with_turns`, that give a block a cell in `column`, from
// where it stands. A T's kick moves it aside within a turn, so for a T this says nothing. Made
// once for every type, turn and column from the block's matrix column.
int fewest_aside(const piece& p, int column, bool with_turns = true)
{
    constexpr int span = grid_width + 2 * max_block_width; // column - x from -max_block_width on
    struct table {
        int8_t value[2][block_type_total][4][span];
    };
    static const table fewest = [] {
        table t{};
        for (int turning_counts = 0; turning_counts < 2; turning_counts++) {
            for (int type = 0; type < block_type_total; type++) {
                for (int from = 0; from < 4; from++) {
                    for (int offset = 0; offset < span; offset++) {
                        int best = 0;
                        if (block_types[type].id != 'T') {
                            best = INT8_MAX;
                            for (int turns = 0; turns < 4; turns++) {
                                const int quarter_turns = (turns - from + 4) % 4;
                                const int turning = turning_counts ? std::min(quarter_turns, 4 - quarter_turns) : 0;
                                row_bits columns = 0;
                                for (const row_bits row : shape_rows(type, turns)) {
                                    columns |= row;
                                }
                                for (int c = 0; c < max_block_width; c++) {
                                    if ((columns >> c & 1) != 0) {
                                        best = std::min(best, turning + std::abs(offset - max_block_width - c));
                                    }
                                }
                            }
                        }
                        t.value[turning_counts][type][from][offset] = static_cast<int8_t>(best);
                    }
                }
            }
        }
        return t;
    }();
    const int offset = std::clamp(column - p.x + max_block_width, 0, span - 1);
    return fewest.value[with_turns ? 1 : 0][p.type][p.turns][offset];
}

// The lowest row a block's matrix can stand at: its lowest cell on the floor.
int deepest_row(int type)
{
    int highest_bottom = max_block_width;
    for (int turns = 0; turns < 4; turns++) {
        highest_bottom = std::min<int>(highest_bottom, shape_of(type, turns).bottom_row);
    }
    return grid_height - 1 - highest_bottom;
}

// What a block's turn adds to the joint bound of cells_bound, in quarters of a command: for every
// block but the T, the fewest turns from `turns` to some turn, 4 each, less the matrix rows of its
// cells; a T turns within its kicks, so for it only the rows.
int turn_term(int type, int turns)
{
    struct table {
        int value[block_type_total][4];
    };
    static const table terms = [] {
        table t{};
        for (int type_of = 0; type_of < block_type_total; type_of++) {
            for (int from = 0; from < 4; from++) {
                int best = INT32_MAX;
                for (int to = 0; to < 4; to++) {
                    const int quarter_turns = (to - from + 4) % 4;
                    const int turning = block_types[type_of].id == 'T' ? 0 : std::min(quarter_turns, 4 - quarter_turns);
                    int rows = 0;
                    for (const auto& cell : shape_of(type_of, to).cells) {
                        rows += cell[0];
                    }
                    best = std::min(best, 4 * turning - rows);
                }
                t.value[type_of][from] = best;
            }
        }
        return t;
    }();
    return terms.value[type][turns];
}

// The commands a T can gain by kicks that go two rows down in one: such a kick is tried only
// where the turned T one row lower is blocked, so its matrix stands at most 3 rows above the
// stack's top at `stack_top`, and each goes two rows lower, down to the T's deepest row.
int kick_gain(const piece& p, int stack_top)
{
    if (block_types[p.type].id != 'T') {
        return 0;
    }
    return std::max(0, deepest_row(p.type) - std::max<int>(p.y, stack_top - 3)) / 2;
}

// A block's part of cells_bound, in quarters of a command: its turns, less its start row, the
// lock, less what kicks can gain.
int block_term(const piece& p, int stack_top)
{
    return turn_term(p.type, p.turns) + 4 * (1 - p.y) - 4 * kick_gain(p, stack_top);
}

MORVAT_COUNTS_CELLS int odd_minus_even_cells(const field& f)
{
    int difference = 0;
    for (const row_bits row : f.rows) {
        difference += std::popcount(static_cast<row_bits>(row & 0b1010101010)) -
                      std::popcount(static_cast<row_bits>(row & 0b0101010101));
    }
    return difference;
}

// The sum of the `count` smallest (or largest) values.
int sum_of_extremes(int* values, int n, int count, bool largest)
{
    std::sort(values, values + n);
    int sum = 0;
    for (int i = 0; i < count; i++) {
        sum += values[largest ? n - 1 - i : i];
    }
    return sum;
}

// The sizes of the 4-connected areas of `open` (cells still to fill: `must` of them required,
// the rest optional) each leave room for a whole number of blocks: a multiple of 4 between the
// required cells of the area and all of its cells.
bool areas_fit_blocks(field open, const field& must)
{
    for (int y = 0; y < grid_height; y++) {
        while (open.rows[y] != 0) {
            int size = 0, required = 0;
            int stack[grid_width * grid_height][2];
            int depth = 0;
            const int x0 = std::countr_zero(open.rows[y]);
            open.rows[y] &= static_cast<row_bits>(~(1u << x0));
            stack[depth][0] = x0;
            stack[depth++][1] = y;
            while (depth > 0) {
                depth--;
                const int x = stack[depth][0], yy = stack[depth][1];
                size++;
                required += must.rows[yy] >> x & 1;
                const int around[4][2] = {{x - 1, yy}, {x + 1, yy}, {x, yy - 1}, {x, yy + 1}};
                for (const auto& [ax, ay] : around) {
                    if (ax >= 0 && ax < grid_width && ay >= 0 && ay < grid_height && (open.rows[ay] >> ax & 1) != 0) {
                        open.rows[ay] &= static_cast<row_bits>(~(1u << ax));
                        stack[depth][0] = ax;
                        stack[depth++][1] = ay;
                    }
                }
            }
            if ((required + 3) / 4 * 4 > size) {
                return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- positions already searched

// The positions already searched with some blocks left, and the fewest bytes each was reached
// with. A table of fixed size: a position that finds its bucket full takes the place of the one
// with the fewest blocks left (the smallest search to do again). Several threads may use it: a
// bucket is read and written under one of a set of locks.
class memo_table {
public:
    memo_table(size_t bytes, int key_words)
        : key_words_(key_words), slot_words_(key_words + 1),
          bucket_count_(std::bit_floor(std::max<size_t>(bytes / (8 * (key_words + 1) * slots_per_bucket), 1))),
          // Zeroed by the system page by page as the search reaches it, not all at the start.
          words_(static_cast<uint64_t*>(
              std::calloc(bucket_count_ * slots_per_bucket * static_cast<size_t>(slot_words_), sizeof(uint64_t))))
    {
        if (words_ == nullptr) {
            throw std::bad_alloc();
        }
    }

    // True when the position (its key) was searched before with `left` blocks left at no more
    // bytes; otherwise it is noted at `bytes`.
    bool seen_at_no_more(const uint64_t* key, int left, int bytes)
    {
        uint64_t hash = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(left);
        for (int i = 0; i < key_words_; i++) {
            hash = (hash ^ key[i]) * 0xBF58476D1CE4E5B9ull;
            hash ^= hash >> 31;
        }
        const size_t bucket = static_cast<size_t>(hash) & (bucket_count_ - 1);
        const std::lock_guard<std::mutex> hold_bucket(locks_[bucket % locks_.size()]);
        uint64_t* slots = words_.get() + bucket * slots_per_bucket * static_cast<size_t>(slot_words_);
        const uint64_t value = static_cast<uint64_t>(left + 1) << 32 | static_cast<uint32_t>(bytes);
        uint64_t* replace = nullptr;
        for (int s = 0; s < slots_per_bucket; s++) {
            uint64_t* slot = slots + s * slot_words_;
            const uint64_t stored = slot[key_words_];
            if (stored >> 32 == static_cast<uint64_t>(left + 1) && std::equal(key, key + key_words_, slot)) {
                if (static_cast<int>(stored & 0xFFFFFFFF) <= bytes) {
                    return true;
                }
                slot[key_words_] = value;
                return false;
            }
            if (replace == nullptr || stored >> 32 < replace[key_words_] >> 32) {
                replace = slot;
            }
        }
        std::copy(key, key + key_words_, replace);
        replace[key_words_] = value;
        return false;
    }

private:
    static constexpr int slots_per_bucket = 4;
    int key_words_;
    int slot_words_; // the key, then (left + 1) << 32 | bytes; 0 for an empty slot
    size_t bucket_count_;
    struct free_words {
        void operator()(uint64_t* words) const { std::free(words); }
    };
    std::unique_ptr<uint64_t[], free_words> words_;
    std::array<std::mutex, 256> locks_;
};

// A piece in 14 bits: x from -4 and y from -4 as the placement search has them.
uint64_t piece_bits(const piece& p)
{
    return static_cast<uint64_t>(p.type) | static_cast<uint64_t>(p.turns) << 3 | static_cast<uint64_t>(p.x + 4) << 5 |
           static_cast<uint64_t>(p.y + 4) << 9;
}

// A position in words: five rows of ten bits a word, and above them the block in play, the
// held one and the cycle; then, for stacks built with clears, the block types of the cells.
constexpr int core_key_words = 4;
constexpr int kinds_key_words = 12;

void key_of(const position& p, bool with_kinds, uint64_t* key)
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

// ---------------------------------------------------------------- placements kept

// A placement as a turn keeps it: the cells and the commands.
struct placed {
    cells locked;
    int16_t commands;
};

// The placements of playfields seen before, for a block at a place: the same playfield comes
// back with other blocks held or to come. A table of fixed size; a newer playfield takes the
// place of the older one in its slot.
class placement_cache {
public:
    const std::vector<placed>& placements_of(const field& f, const piece& start, move_set moves)
    {
        uint64_t key[core_key_words];
        position at;
        at.f = f;
        at.active = start;
        key_of(at, false, key);
        uint64_t hash = 0;
        for (const uint64_t word : key) {
            hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
            hash ^= hash >> 29;
        }
        entry& e = entries_[static_cast<size_t>(hash) & (entries_.size() - 1)];
        if (e.used && e.f == f && e.start == start) {
            return e.list;
        }
        e.used = true;
        e.f = f;
        e.start = start;
        e.list.clear();
        for (const placement& p : generator_.generate(f, start, moves)) {
            e.list.push_back({p.locked, static_cast<int16_t>(p.commands)});
        }
        return e.list;
    }

private:
    struct entry {
        bool used = false;
        field f;
        piece start;
        std::vector<placed> list;
    };
    std::vector<entry> entries_ = std::vector<entry>(4096);
    placement_generator generator_;
};

// ---------------------------------------------------------------- what the threads share

// A turn of an answer: the holds (0, 1 or 2 C) and the cells its placement locks.
struct turn_taken {
    int8_t holds = 0;
    cells locked;
};

using turn_path = std::vector<turn_taken>;

// The first turns of the search, dealt out to the threads: from `p`, `left` blocks to go.
struct task {
    position p;
    int left = 0;
    int bytes = 0;
    turn_path path;
};

struct found_answer {
    int bytes = 0;
    turn_path path;
};

using clock_type = std::chrono::steady_clock;

} // namespace

// One search's shared state: its goal, the answers, the tasks of the count of blocks being
// searched, the positions already searched; each thread has a worker of its own.
struct search_run::state {
    class worker;

    position from;
    goal aim;
    search_settings settings;
    clock_type::time_point started = clock_type::now();
    std::unique_ptr<memo_table> memo; // none when several answers are wanted: see docs/solver.md
    bool with_kinds = false;

    std::mutex answers_lock;
    std::vector<found_answer> answers;     // the best ones so far, fewest bytes first
    std::atomic<int> threshold{INT32_MAX}; // a branch that cannot get below this is cut
    double first_found = -1;
    int first_bytes = 0;

    std::atomic<bool> halted{false};                        // out of time or stopped
    search_outcome halted_as = search_outcome::out_of_time; // written once, by the thread that halts
    std::atomic<int64_t> placements{0};
    clock_type::time_point last_progress = clock_type::now(); // first thread only

    int blocks = 0; // the count of blocks searched now; 0 before the first
    int deepest_done = 0;
    bool over = false;
    std::vector<task> tasks;
    std::atomic<size_t> next_task{0};
    std::vector<std::unique_ptr<worker>> workers;

    void record(const turn_path& path, int depth, int bytes);
    bool should_stop(clock_type::time_point slice_end, bool first_thread);
    void start_count(int count);
    bool next_count();
};

namespace {
using shared = search_run::state;
} // namespace

// One thread's depth-first search through the turns of the tasks it takes.
class search_run::state::worker {
public:
    explicit worker(shared* s) : s_(s), frames_(static_cast<size_t>(s->settings.max_blocks) + 1) {}

    // Makes the tasks of the count of blocks: the turns down to `split_depth` are searched
    // here, and every position reached there becomes a task.
    void deal_tasks(int blocks, int split_depth);
    // Takes tasks and searches them until none is left (true), or until it must stop or the
    // slice ends (false; a later call goes on where it was).
    bool work(clock_type::time_point slice_end);

private:
    struct choice {
        cells locked;
        int16_t commands;
        int8_t holds;
    };
    struct frame {
        position p;
        int left = 0;
        int bytes = 0;
        int rest = 0; // the bound of the bytes of the blocks after this one
        std::vector<choice> choices;
        size_t next = 0;
    };

    bool push(const position& p, int left, int bytes, int depth);
    void lowest_first(std::vector<choice>* choices);
    bool descend(clock_type::time_point slice_end);
    int lowest_top_row(const position& p, int left) const;
    int remaining_bound(const position& p, int left, int blocks) const;
    int cells_row_sum(const position& p, int left) const;
    int moves_aside(const position& p, int left, const piece* pieces, int n) const;
    row_bits columns_to_fill(const position& p, int left) const;
    bool allowed(const field& f, int type, const cells& c) const;
    bool worth_going_on(const position& p, int left) const;
    int candidates(const position& p, int left, piece* out) const;
    position with_holds(const position& p, int holds) const;
    bool can_hold_twice(const position& p) const;

    shared* s_;
    std::vector<frame> frames_;
    turn_path path_;
    int depth_ = -1;         // the frame being searched; -1 between tasks
    int base_depth_ = 0;     // the depth of the task's first frame
    int split_depth_ = -1;   // while dealing tasks: the depth that becomes a task
    int64_t placements_ = 0; // not yet added to the shared count
    uint32_t steps_ = 0;
    placement_cache cache_;
    std::vector<choice> sorted_; // lowest_first's scratch
};

namespace {

// The blocks placed in the next `left` turns are `left` of the first left + 1 of: the block in
// play, the held one, and the next ones of the cycle. Without hold they are the first `left`.
int candidates_of(const position& p, int left, bool hold, piece* out)
{
    int n = 0;
    out[n++] = p.active;
    if (hold && p.hold_used) {
        out[n++] = p.held;
    }
    int8_t type = p.block_type;
    while (n < left + (hold ? 1 : 0)) {
        type = next_type(type, p.type_count);
        out[n++] = spawned_piece(type);
    }
    return n;
}

bool at_spawn_place(const piece& p)
{
    const piece spawned = spawned_piece(p.type);
    return p.x == spawned.x && p.y == spawned.y;
}

} // namespace

int search_run::state::worker::candidates(const position& p, int left, piece* out) const
{
    return candidates_of(p, left, s_->settings.hold, out);
}

// The block in play held twice comes back at its spawn place as it is turned: only from a
// block that has moved is that worth a look, and only for the first turn.
bool search_run::state::worker::can_hold_twice(const position& p) const
{
    return s_->settings.hold && !at_spawn_place(p.active);
}

position search_run::state::worker::with_holds(const position& p, int holds) const
{
    position q = p;
    for (int i = 0; i < holds; i++) {
        q = after_hold(q);
    }
    return q;
}

// The lowest row a remaining block's top cell may have: every cell must stay within the rows
// the remaining cells can still clear, or within the target. 0 where nothing is known.
int search_run::state::worker::lowest_top_row(const position& p, int left) const
{
    const goal& g = s_->aim;
    if (g.target != nullptr && !g.clears) {
        for (int y = 0; y < grid_height; y++) {
            if ((g.may_fill.rows[y] & ~p.f.rows[y]) != 0) {
                return y;
            }
        }
        return grid_height;
    }
    if (!stacked_from_the_floor(p.f)) {
        return 0;
    }
    const int cells = p.f.cell_count() + 4 * left;
    if (g.target == nullptr) {
        return grid_height - cells / grid_width;
    }
    return std::max(0, grid_height - g.rows_kept - std::max(0, rows_to_clear(g, cells)));
}

// The rows of the cells the remaining blocks will fill, added up: a lower bound of where their
// cells will be. For a perfect clear those are the empty cells of the rows still to be filled;
// clears move rows down, never up, so the cells are never higher than they are now. For a stack
// without clears, the target's empty cells, and the highest of its optional ones if the blocks
// bring more cells. -1 where nothing is known.
int search_run::state::worker::cells_row_sum(const position& p, int left) const
{
    const goal& g = s_->aim;
    int sum = 0;
    if (g.target == nullptr) {
        if (!stacked_from_the_floor(p.f)) {
            return -1;
        }
        const int rows = (p.f.cell_count() + 4 * left) / grid_width;
        for (int y = grid_height - rows; y < grid_height; y++) {
            sum += y * (grid_width - std::popcount(p.f.rows[y]));
        }
        return sum;
    }
    if (g.clears) {
        return -1;
    }
    int cells = 4 * left;
    for (int y = 0; y < grid_height; y++) {
        const int required = std::popcount(static_cast<row_bits>(g.target->cells.rows[y] & ~p.f.rows[y]));
        sum += y * required;
        cells -= required;
    }
    for (int y = 0; y < grid_height && cells > 0; y++) {
        const int optional =
            std::min(cells, std::popcount(static_cast<row_bits>(g.target->optional.rows[y] & ~p.f.rows[y])));
        sum += y * optional;
        cells -= optional;
    }
    return sum;
}

// The moves aside the blocks need to bring their cells over the columns still to fill: every
// block but a T moves aside one column a command, so its 4 cells together move 4 columns, and
// each cell still to fill is at least as far from the columns the blocks start over as its
// distance to them. A T moves aside in its kicks too: the cells a T can take are left out, the
// farthest ones a T's shape can cover. Rounded up, in commands.
MORVAT_COUNTS_CELLS int search_run::state::worker::moves_aside(const position& p, int left, const piece* pieces,
                                                               int n) const
{
    const goal& g = s_->aim;
    if (g.target != nullptr && g.clears) {
        return 0;
    }
    // The columns the blocks start over, in any turn (the block in play also back at its spawn
    // place, where two holds bring it).
    int low = grid_width, high = -1, kicking = 0;
    auto starts_over = [&](const piece& at) {
        const row_bits columns = columns_of_type(at.type);
        low = std::min(low, at.x + std::countr_zero(columns));
        high = std::max(high, at.x + 15 - std::countl_zero(columns));
    };
    for (int i = 0; i < n; i++) {
        kicking += block_types[pieces[i].type].id == 'T';
        starts_over(pieces[i]);
    }
    starts_over(spawned_piece(p.active.type));
    if (std::min(kicking, left) == left) {
        return 0; // T blocks can take every cell
    }
    auto distance = [&](int x) { return x < low ? low - x : x > high ? x - high : 0; };
    std::array<row_bits, grid_width> at_distance{}; // the columns at each distance
    int farthest_t = 0;
    for (int x = 0; x < grid_width; x++) {
        at_distance[static_cast<size_t>(distance(x))] |= static_cast<row_bits>(1u << x);
        // A T upright in this column with its point into the next, or lying across three.
        const int side = std::max(x > 0 ? distance(x - 1) : 0, x + 1 < grid_width ? distance(x + 1) : 0);
        farthest_t = std::max(farthest_t, 3 * distance(x) + side);
    }
    auto distances = [&](row_bits open) {
        int sum = 0;
        for (int d = 1; d < grid_width; d++) {
            sum += d * std::popcount(static_cast<row_bits>(open & at_distance[static_cast<size_t>(d)]));
        }
        return sum;
    };
    int total = 0; // the distances of the cells still to fill
    if (g.target == nullptr) {
        const int rows = (p.f.cell_count() + 4 * left) / grid_width;
        for (int y = grid_height - rows; y < grid_height; y++) {
            total += distances(static_cast<row_bits>(~p.f.rows[y] & full_row));
        }
    } else {
        for (int y = 0; y < grid_height; y++) {
            total += distances(static_cast<row_bits>(g.target->cells.rows[y] & ~p.f.rows[y]));
        }
    }
    return std::max(0, total - std::min(kicking, left) * farthest_t + 3) / 4;
}

// Each of the blocks of the next `left` turns needs at least fewest_to_reach commands. The bound
// is for `blocks` of them (left, or left - 1 once one is chosen). For all `left` of them there
// is a stronger one: a block that moves down one row a command (every block but a T near the
// stack) needs as many commands as its matrix goes down, and the cells they fill together have
// rows that add up to at least cells_row_sum; with the turns each needs and the lock, in
// quarters of a command, that is block_term.
int search_run::state::worker::remaining_bound(const position& p, int left, int blocks) const
{
    const int lowest_top = lowest_top_row(p, left);
    const int stack_top = first_filled_row(p.f);
    const int later_stack_top = std::min(stack_top, lowest_top); // the stack may grow up to there
    piece pieces[most_candidates];
    int costs[most_candidates];
    int terms[most_candidates];
    const int n = candidates(p, left, pieces);
    const bool twice = can_hold_twice(p);
    const piece respawned = twice ? with_holds(p, 2).active : p.active;
    for (int i = 0; i < n; i++) {
        const int top = i == 0 ? stack_top : later_stack_top;
        costs[i] = fewest_to_reach(pieces[i], lowest_top, top);
        terms[i] = block_term(pieces[i], top);
    }
    if (twice) {
        costs[0] = std::min(costs[0], 2 + fewest_to_reach(respawned, lowest_top, stack_top));
        terms[0] = std::min(terms[0], 8 + block_term(respawned, stack_top));
    }
    int bound = sum_of_extremes(costs, n, std::min(blocks, n), false);
    if (blocks < left) {
        return bound; // the block being placed may fill the outer columns itself
    }
    const int row_sum = cells_row_sum(p, left);
    const int joint =
        row_sum < 0 ? 0 : std::max(0, row_sum + sum_of_extremes(terms, n, std::min(left, n), false) + 3) / 4;
    // Some block must reach the leftmost column still to fill, and another (no block is 5 wide)
    // the rightmost: moves aside (and turns, which the joint bound counts already) on top of
    // the moves down.
    const row_bits needed = columns_to_fill(p, left);
    if (needed == 0) {
        return std::max(bound, joint);
    }
    const int leftmost = std::countr_zero(needed);
    const int rightmost = grid_width - 1 - std::countl_zero(static_cast<row_bits>(needed << (16 - grid_width)));
    auto fewest_to_column = [&](int column, bool with_turns) {
        int fewest = INT32_MAX;
        for (int i = 0; i < n; i++) {
            fewest = std::min(fewest, fewest_aside(pieces[i], column, with_turns));
        }
        if (twice) {
            fewest = std::min(fewest, 2 + fewest_aside(respawned, column, with_turns));
        }
        return fewest;
    };
    const bool both_sides = rightmost - leftmost >= max_block_width && blocks >= 2;
    bound += fewest_to_column(leftmost, true) + (both_sides ? fewest_to_column(rightmost, true) : 0);
    const int outer_columns = fewest_to_column(leftmost, false) + (both_sides ? fewest_to_column(rightmost, false) : 0);
    return std::max(bound, joint + std::max(outer_columns, moves_aside(p, left, pieces, n)));
}

// The columns with a cell that a block must still fill: the empty cells of filled rows (every
// one must be full before the playfield can be empty), or every column when a row still empty
// must fill too; for a stack, the target's empty cells. Rows cleared keep the columns.
row_bits search_run::state::worker::columns_to_fill(const position& p, int left) const
{
    const goal& g = s_->aim;
    if (g.target != nullptr && g.clears) {
        return 0;
    }
    row_bits needed = 0;
    for (int y = 0; y < grid_height; y++) {
        if (g.target != nullptr) {
            needed |= static_cast<row_bits>(g.target->cells.rows[y] & ~p.f.rows[y]);
        } else if (p.f.rows[y] != 0) {
            needed |= static_cast<row_bits>(~p.f.rows[y] & full_row);
        }
    }
    if (g.target == nullptr && p.f.filled_row_count() < (p.f.cell_count() + 4 * left) / grid_width) {
        needed = full_row;
    }
    return needed;
}

// A stack built without clears: the block's cells all on cells of the target that take its
// letter, and no row filled (optional cells can fill one, which the game would clear).
bool search_run::state::worker::allowed(const field& f, int type, const cells& c) const
{
    const goal& g = s_->aim;
    if (g.target == nullptr || g.clears) {
        return true;
    }
    const field& may = g.allowed[type];
    for (int r = 0; r < max_block_width; r++) {
        const int y = c.top + r;
        if (c.rows[r] != 0 &&
            (y >= grid_height || (c.rows[r] & ~may.rows[y]) != 0 || (f.rows[y] | c.rows[r]) == full_row)) {
            return false;
        }
    }
    return true;
}

// After a lock, with `left` blocks to go: can the goal still be reached?
bool search_run::state::worker::worth_going_on(const position& p, int left) const
{
    const goal& g = s_->aim;
    if (g.target != nullptr && !g.clears) {
        field open;
        for (int y = 0; y < grid_height; y++) {
            open.rows[y] = g.may_fill.rows[y] & ~p.f.rows[y];
        }
        return areas_fit_blocks(open, g.target->cells);
    }
    const int cells = p.f.cell_count() + 4 * left;
    if (g.target != nullptr) {
        const int clears = rows_to_clear(g, cells);
        return clears >= 0 && (!stacked_from_the_floor(p.f) || p.f.filled_row_count() <= g.rows_kept + clears);
    }
    if (p.f.filled_row_count() * grid_width > cells) {
        return false;
    }
    // Full rows take as many cells from even columns as from odd ones, and row clears keep
    // columns: the blocks must make up the difference.
    piece pieces[most_candidates];
    int imbalances[most_candidates];
    const int n = candidates(p, left, pieces);
    for (int i = 0; i < n; i++) {
        imbalances[i] = column_imbalance(pieces[i].type);
    }
    return std::abs(odd_minus_even_cells(p.f)) <= sum_of_extremes(imbalances, n, std::min(left, n), true);
}

// Sets up the frame of a turn at `depth`: false when the position is not worth searching.
bool search_run::state::worker::push(const position& p, int left, int bytes, int depth)
{
    const int threshold = s_->threshold.load(std::memory_order_relaxed);
    if (bytes + remaining_bound(p, left, left) >= threshold) {
        return false;
    }
    if (s_->memo) {
        uint64_t key[core_key_words + kinds_key_words];
        key_of(p, s_->with_kinds, key);
        if (s_->memo->seen_at_no_more(key, left, bytes)) {
            return false;
        }
    }
    frame& fr = frames_[static_cast<size_t>(depth)];
    fr.p = p;
    fr.left = left;
    fr.bytes = bytes;
    fr.rest = remaining_bound(p, left, left - 1);
    fr.next = 0;
    fr.choices.clear();
    // On a stack that stands on the floor, a block with a cell above the lowest top row would
    // leave more filled rows than the remaining cells can clear (see worth_going_on).
    const int lowest_top = lowest_top_row(p, left);
    const int budget = threshold - bytes - fr.rest;
    auto consider = [&](int holds) {
        const position from = with_holds(p, holds);
        for (const placed& pl : cache_.placements_of(from.f, from.active, s_->settings.moves)) {
            if (pl.locked.top >= lowest_top && holds + pl.commands < budget &&
                allowed(from.f, from.active.type, pl.locked)) {
                fr.choices.push_back({pl.locked, pl.commands, static_cast<int8_t>(holds)});
            }
        }
    };
    consider(0);
    if (s_->settings.hold) {
        // Holding that only brings back the same block at the same place gains nothing.
        if (!(after_hold(p).active == p.active)) {
            consider(1);
        }
        if (can_hold_twice(p)) {
            consider(2);
        }
    }
    lowest_first(&fr.choices);
    return true;
}

// The lowest placements first, the cheapest first among those as low: perfect clears and stacks
// fill from the bottom, and an early answer bounds the rest of the search. A count of each top
// row, then each row's few choices in order of bytes.
void search_run::state::worker::lowest_first(std::vector<choice>* choices)
{
    constexpr int rows = grid_height + max_block_width; // tops from -4 on
    std::array<int, rows + 1> starts{};
    for (const choice& c : *choices) {
        starts[static_cast<size_t>(grid_height - 1 - c.locked.top + 1)]++;
    }
    for (int i = 1; i <= rows; i++) {
        starts[static_cast<size_t>(i)] += starts[static_cast<size_t>(i - 1)];
    }
    sorted_.resize(choices->size());
    for (const choice& c : *choices) {
        sorted_[static_cast<size_t>(starts[static_cast<size_t>(grid_height - 1 - c.locked.top)]++)] = c;
    }
    auto bytes = [](const choice& c) { return c.holds + c.commands; };
    for (size_t i = 1; i < sorted_.size(); i++) {
        const choice c = sorted_[i];
        size_t j = i;
        for (; j > 0 && sorted_[j - 1].locked.top == c.locked.top && bytes(sorted_[j - 1]) > bytes(c); j--) {
            sorted_[j] = sorted_[j - 1];
        }
        sorted_[j] = c;
    }
    choices->swap(sorted_);
}

// Goes on through the frames from depth_ down to base_depth_; false when it must stop first.
bool search_run::state::worker::descend(clock_type::time_point slice_end)
{
    while (depth_ >= base_depth_) {
        if ((++steps_ & 1023) == 0) {
            s_->placements += placements_;
            placements_ = 0;
            if (s_->should_stop(slice_end, this == s_->workers.front().get())) {
                return false;
            }
        }
        frame& fr = frames_[static_cast<size_t>(depth_)];
        if (fr.next == fr.choices.size()) {
            depth_--;
            continue;
        }
        const choice c = fr.choices[fr.next++];
        const int spent = fr.bytes + c.holds + c.commands;
        if (spent + fr.rest >= s_->threshold.load(std::memory_order_relaxed)) {
            continue; // the threshold falls as answers come
        }
        placements_++;
        position next = with_holds(fr.p, c.holds);
        if (s_->with_kinds) {
            after_lock_keeping_kinds(&next, c.locked);
        } else {
            after_lock(&next, c.locked);
        }
        path_.resize(static_cast<size_t>(depth_) + 1);
        path_[static_cast<size_t>(depth_)] = {c.holds, c.locked};
        if (reached(s_->aim, next)) {
            s_->record(path_, depth_, spent);
            continue;
        }
        if (fr.left <= 1 || !worth_going_on(next, fr.left - 1)) {
            continue;
        }
        if (depth_ + 1 == split_depth_) {
            s_->tasks.push_back({next, fr.left - 1, spent, path_});
        } else if (push(next, fr.left - 1, spent, depth_ + 1)) {
            depth_++;
        }
    }
    return true;
}

void search_run::state::worker::deal_tasks(int blocks, int split_depth)
{
    split_depth_ = split_depth;
    base_depth_ = 0;
    depth_ = -1;
    if (split_depth == 0) {
        s_->tasks.push_back({s_->from, blocks, 0, {}});
    } else if (push(s_->from, blocks, 0, 0)) {
        depth_ = 0;
        descend(clock_type::time_point::max());
    }
    s_->placements += placements_;
    placements_ = 0;
    split_depth_ = -1;
    depth_ = -1;
}

bool search_run::state::worker::work(clock_type::time_point slice_end)
{
    while (true) {
        if (depth_ < 0) {
            const size_t index = s_->next_task++;
            if (index >= s_->tasks.size()) {
                return true;
            }
            const task& t = s_->tasks[index];
            base_depth_ = static_cast<int>(t.path.size());
            path_ = t.path;
            if (push(t.p, t.left, t.bytes, base_depth_)) {
                depth_ = base_depth_;
            }
        }
        if (!descend(slice_end)) {
            return false;
        }
        depth_ = -1;
        s_->placements += placements_;
        placements_ = 0;
    }
}

// ---------------------------------------------------------------- the shared state

void search_run::state::record(const turn_path& path, int depth, int bytes)
{
    const std::lock_guard<std::mutex> hold_answers(answers_lock);
    const size_t wanted = static_cast<size_t>(std::max(settings.answers, 1));
    if (answers.size() == wanted && bytes >= answers.back().bytes) {
        return;
    }
    const bool better = answers.empty() || bytes < answers.front().bytes;
    if (first_found < 0) {
        first_found = std::chrono::duration<double>(clock_type::now() - started).count();
        first_bytes = bytes;
    }
    const found_answer found{bytes, turn_path(path.begin(), path.begin() + depth + 1)};
    answers.insert(std::upper_bound(answers.begin(), answers.end(), found,
                                    [](const found_answer& a, const found_answer& b) { return a.bytes < b.bytes; }),
                   found);
    if (answers.size() > wanted) {
        answers.pop_back();
    }
    if (answers.size() == wanted) {
        threshold = answers.back().bytes;
    }
    if (settings.found && better) {
        settings.found(depth + 1, bytes, std::chrono::duration<double>(clock_type::now() - started).count());
    }
}

// Checked now and then by every thread: the time limit, a stop from outside, the end of a slice,
// and (on the first thread) the progress.
bool search_run::state::should_stop(clock_type::time_point slice_end, bool first_thread)
{
    const auto now = clock_type::now();
    if (first_thread && settings.progress && now - last_progress >= std::chrono::milliseconds(250)) {
        last_progress = now;
        settings.progress(blocks, placements);
    }
    if (!halted) {
        const bool stopped = settings.stop != nullptr && settings.stop->load();
        const bool out_of_time = settings.time_limit && now - started >= *settings.time_limit;
        bool first = false;
        if ((stopped || out_of_time) && halted.compare_exchange_strong(first, true)) {
            halted_as = stopped ? search_outcome::stopped : search_outcome::out_of_time;
        }
    }
    return halted || now >= slice_end;
}

// The search of `count` blocks, its tasks dealt.
void search_run::state::start_count(int count)
{
    blocks = count;
    tasks.clear();
    next_task = 0;
    // Two turns make enough tasks for the threads to share the work evenly; the deeper frames
    // stay with the thread that takes the task. One thread takes the whole search as one task,
    // which a slice of time can start at once.
    const int split_depth = settings.threads > 1 ? std::min(2, count - 1) : 0;
    workers.front()->deal_tasks(count, split_depth);
}

// Starts the next count of blocks whose cells can add up; false when there is none up to the
// most blocks.
bool search_run::state::next_count()
{
    const int cells = from.f.cell_count();
    for (int count = blocks + 1; count <= settings.max_blocks; count++) {
        if (cells_add_up(aim, cells, count)) {
            start_count(count);
            return true;
        }
        deepest_done = count;
    }
    return false;
}

// ---------------------------------------------------------------- the run

search_run::search_run(const position& from, const target_stack* target, const search_settings& settings)
    : state_(std::make_unique<state>())
{
    state& s = *state_;
    s.from = from;
    s.aim = goal_of(target, settings.clears);
    s.settings = settings;
    s.settings.threads = std::max(1, settings.threads);
    s.with_kinds = s.aim.letters;
    if (settings.answers <= 1 && settings.memo_bytes > 0) {
        s.memo =
            std::make_unique<memo_table>(settings.memo_bytes, core_key_words + (s.with_kinds ? kinds_key_words : 0));
    }
    for (int i = 0; i < s.settings.threads; i++) {
        s.workers.push_back(std::make_unique<state::worker>(&s));
    }
    if (target != nullptr && reached(s.aim, from)) {
        s.answers.push_back({0, {}}); // the stack is there already: no block, no byte
        s.first_found = 0;
        s.over = true;
    } else if (!s.next_count()) {
        s.over = true;
    }
}

search_run::~search_run() = default;

bool search_run::run_for(clock_type::duration slice)
{
    state& s = *state_;
    const auto slice_end = clock_type::now() + slice;
    while (!s.over) {
        if (!s.workers.front()->work(slice_end)) {
            if (s.halted) {
                s.over = true;
            }
            return s.over;
        }
        s.deepest_done = s.blocks;
        if (!s.answers.empty() || !s.next_count()) {
            s.over = true;
        }
    }
    return true;
}

void search_run::run()
{
    state& s = *state_;
    while (!s.over) {
        std::vector<std::thread> helpers;
        for (size_t i = 1; i < s.workers.size(); i++) {
            helpers.emplace_back([&s, i] { s.workers[i]->work(clock_type::time_point::max()); });
        }
        const bool done = s.workers.front()->work(clock_type::time_point::max());
        for (std::thread& helper : helpers) {
            helper.join();
        }
        if (!done || s.halted) {
            s.over = true;
            break;
        }
        s.deepest_done = s.blocks;
        if (!s.answers.empty() || !s.next_count()) {
            s.over = true;
        }
    }
}

int search_run::blocks_searched() const
{
    return state_->blocks;
}

int64_t search_run::placements() const
{
    return state_->placements;
}

namespace {

// The bytes of a path of turns from `from`: the holds, then the commands to each placement.
std::string commands_of(const position& from, const turn_path& turns, move_set moves, bool with_kinds)
{
    std::string commands;
    position p = from;
    placement_generator generator;
    for (const turn_taken& turn : turns) {
        for (int i = 0; i < turn.holds; i++) {
            commands.push_back('C');
            p = after_hold(p);
        }
        for (const placement& pl : generator.generate(p.f, p.active, moves)) {
            if (pl.locked == turn.locked) {
                commands += generator.commands_to(pl);
                break;
            }
        }
        if (with_kinds) {
            after_lock_keeping_kinds(&p, turn.locked);
        } else {
            after_lock(&p, turn.locked);
        }
    }
    return commands;
}

} // namespace

search_answer search_run::answer() const
{
    state& s = *state_;
    search_answer answer;
    {
        const std::lock_guard<std::mutex> hold_answers(s.answers_lock);
        for (const found_answer& found : s.answers) {
            answer.answers.push_back(commands_of(s.from, found.path, s.settings.moves, s.with_kinds));
        }
        answer.blocks = s.answers.empty() ? 0 : static_cast<int>(s.answers.front().path.size());
        answer.first_found = s.first_found;
        answer.first_bytes = s.first_bytes;
    }
    answer.placements = s.placements;
    answer.deepest_done = s.deepest_done;
    answer.working_on = s.blocks;
    if (s.halted) {
        answer.outcome = s.halted_as;
    } else if (!s.over) {
        answer.outcome = search_outcome::out_of_time;
    } else {
        answer.outcome = answer.answers.empty() ? search_outcome::none : search_outcome::found;
    }
    return answer;
}

search_answer find_perfect_clear(const position& from, const search_settings& settings)
{
    search_run run(from, nullptr, settings);
    run.run();
    return run.answer();
}

search_answer find_build(const position& from, const target_stack& target, const search_settings& settings)
{
    search_run run(from, &target, settings);
    run.run();
    return run.answer();
}

// ---------------------------------------------------------------- checking an answer by the rules

void start_new_game(int32_t first_type, int32_t type_count)
{
    reset_game_state();
    rules_messages = 0;
    block_type = first_type;
    block_type_count = type_count;
    spawn_block();
}

void carry_out_bytes(const char* bytes, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        carry_out_replayed_byte(static_cast<unsigned char>(bytes[i]));
    }
}

void replay_from_new_game(int32_t first_type, int32_t type_count, const std::string& bytes)
{
    start_new_game(first_type, type_count);
    carry_out_bytes(bytes.data(), bytes.size());
}

std::string check_perfect_clear(const game_snapshot& start, const std::string& answer, int max_blocks)
{
    restore_game_snapshot(start);
    rules_messages = 0;
    const int32_t locks_before = blocks_locked;
    const int32_t commands_before = move_count;
    if (!answer.empty()) {
        carry_out_bytes(answer.data(), answer.size() - 1);
    }
    const int32_t locks_before_last = blocks_locked;
    if (!answer.empty()) {
        carry_out_bytes(&answer.back(), 1);
    }
    const int32_t locks = blocks_locked - locks_before;
    std::string why;
    if (answer.empty() || answer.back() != 'S') {
        why = "the answer does not end with a lock";
    } else if (blocks_locked == locks_before_last) {
        why = "the last byte of the answer locks no block";
    } else if (locks > max_blocks) {
        why = "the answer locks " + std::to_string(locks) + " blocks";
    } else if (!field_of_grid().empty()) {
        why = "the playfield is not empty after the answer";
    } else if (move_count - commands_before != static_cast<int32_t>(answer.size())) {
        why = "a byte of the answer did not take effect";
    }
    return why;
}

std::string check_build(int32_t first_type, int32_t type_count, const std::string& answer, const target_stack& target)
{
    replay_from_new_game(first_type, type_count, answer);
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x < grid_width; x++) {
            const char letter = letter_of_color(grid[x + y * grid_width]);
            const char want = target.letters[y][x];
            const bool fits = want == '+' || (want == '#' ? letter != '.' : letter == want);
            if (!fits) {
                return "row " + std::to_string(y + 1) + " column " + std::to_string(x + 1) + " is " +
                       std::string(1, letter) + ", the target has " + std::string(1, want);
            }
        }
    }
    if (move_count != static_cast<int32_t>(answer.size())) {
        return "a byte of the answer did not take effect";
    }
    return "";
}

} // namespace solve
