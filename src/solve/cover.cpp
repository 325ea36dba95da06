// The cheapest way the blocks to come can give each column the cells it still needs: a search
// column by column, left to right, kept in a table of states.
#include "solve/cover.h"

#include "input/commands.h"
#include "solve/bounds.h"
#include "solve/memo.h"
#include "solve/prunes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <vector>

namespace solve {

namespace {

// What a T's part below counts on: a kick moves it one column aside at most.
constexpr int most_columns_aside_by_a_kick()
{
    int most = 0;
    for (const command_info& c : game_commands) {
        const int columns = c.move.kick_columns < 0 ? -c.move.kick_columns : c.move.kick_columns;
        most = c.logged() && columns > most ? columns : most;
    }
    return most;
}
static_assert(most_columns_aside_by_a_kick() <= 1, "a T's moves aside count on kicks of one column");

constexpr int most_rows = 7;        // a column's cells in the search's 3 bits
constexpr int most_starts = 12;     // blocks to come of different starts: 7 types, held, in play
constexpr int cant = INT32_MAX / 4; // no way
constexpr int unknown = -cant;      // blocks it cannot count

// ---------------------------------------------------------------- the blocks' turns

// A type's turns grouped by the cells they give the columns they stand in (a flat bar one cell
// to each of four columns, an upright one four cells to one), with what decides their cost.
struct turn_facts {
    int8_t turns = 0;
    int8_t left_column = 0; // the matrix column of its first cells
    int8_t height = 0;      // rows with a cell
    int8_t deepest = 0;     // the lowest row the matrix can stand at: its lowest cell on the floor
    int8_t cell_rows = 0;   // the matrix rows of its cells added up
};
struct column_group {
    uint16_t profile = 0; // the cells it gives its first column and the next ones, 4 bits each
    int8_t width = 0;
    int8_t turn_count = 0;
    std::array<turn_facts, 4> turns{};
};
struct type_facts {
    int group_count = 0;
    std::array<column_group, 4> groups{};
    int lowest_cell_row = 0; // the lowest matrix row any turn has a cell in
    int inside_from = 0;     // the columns where every turn stays inside the walls
    int inside_to = 0;
};

type_facts facts_of_type(int type)
{
    type_facts t;
    t.inside_from = -max_block_width;
    t.inside_to = grid_width;
    for (int turns = 0; turns < 4; turns++) {
        const shape& sh = shape_of(type, turns);
        std::array<int, max_block_width> columns{};
        turn_facts f;
        f.turns = static_cast<int8_t>(turns);
        f.left_column = sh.left_column;
        f.height = static_cast<int8_t>(sh.bottom_row - sh.top_row + 1);
        f.deepest = static_cast<int8_t>(grid_height - 1 - sh.bottom_row);
        int right = 0;
        for (const std::array<int8_t, 2>& cell : sh.cells) {
            const int8_t column = cell[1];
            columns[static_cast<size_t>(column)]++;
            right = std::max<int>(right, column);
            f.cell_rows = static_cast<int8_t>(f.cell_rows + cell[0]);
        }
        t.lowest_cell_row = std::max<int>(t.lowest_cell_row, sh.bottom_row);
        t.inside_from = std::max(t.inside_from, -sh.left_column);
        t.inside_to = std::min(t.inside_to, grid_width - 1 - right);
        column_group g;
        g.width = static_cast<int8_t>(right - sh.left_column + 1);
        for (int i = 0; i < g.width; i++) {
            g.profile = static_cast<uint16_t>(g.profile | columns[static_cast<size_t>(sh.left_column + i)] << (4 * i));
        }
        int k = 0;
        while (k < t.group_count && (t.groups[static_cast<size_t>(k)].profile != g.profile ||
                                     t.groups[static_cast<size_t>(k)].width != g.width)) {
            k++;
        }
        if (k == t.group_count) {
            t.groups[static_cast<size_t>(t.group_count++)] = g;
        }
        column_group& into = t.groups[static_cast<size_t>(k)];
        into.turns[static_cast<size_t>(into.turn_count++)] = f;
    }
    return t;
}

// Made at first use: the shapes it reads (placements.cpp's block_shapes_turned) are made when
// their own file starts, which may come after this one.
const std::array<type_facts, block_type_total>& facts_of_types()
{
    static const std::array<type_facts, block_type_total> all = [] {
        std::array<type_facts, block_type_total> facts{};
        for (int type = 0; type < block_type_total; type++) {
            facts[static_cast<size_t>(type)] = facts_of_type(type);
        }
        return facts;
    }();
    return all;
}

// ---------------------------------------------------------------- what a block spends

// The moves aside a T needs from column `from.x` to `x` in a turn that no kick can make: a kick
// moves it one column aside and at least one row down, so as it goes down it may take the moves
// aside into its turns, as many as it has kicks. A kick comes only from a turn that is blocked:
// - by the stack or the floor, only with the matrix on a row down from `stack_top` less its
//   lowest cell row; each such kick goes a row or two down within those rows, and a move up
//   gives one more (at the cost of the move up and of the move down again, which pays for it);
// - by the ceiling, only with the matrix above row 0, which it reaches only by a move up (or
//   where it starts);
// - by a wall, only with a turn poking out of it: the kick goes back in, away from the wall, so
//   it cannot bring the T nearer to its place than a move out there took it away, unless the T
//   starts against the wall.
// So the moves aside are at least the columns to go, less the rows within reach of the stack, less
// one for a start above row 0 and one for a start against a wall.
int t_moves_aside(const piece& from, const turn_facts& turn, int x, int stack_top)
{
    const type_facts& t = facts_of_types()[static_cast<size_t>(from.type)];
    const int kicking_rows = std::max(0, turn.deepest - (stack_top - t.lowest_cell_row));
    const int start = (from.y < 0 ? 1 : 0) + (from.x >= t.inside_from && from.x <= t.inside_to ? 0 : 1);
    return std::max(0, std::abs(x - from.x) - kicking_rows - start);
}

// What a block from `from` spends to stand in a turn at column x, in quarters of a command, less
// the rows its cells take (cover_bound adds those for all blocks at once): every block but a T
// moves aside one column a command and turns a quarter a command; a T turns within its kicks, and
// moves aside as t_moves_aside has it. Each then goes down to its rows, one row a command but for
// a T's kicks of two rows (`t_kick_gain`, bounds.h's kick_gain), and locks.
int quarters_to(const piece& from, const turn_facts& turn, int x, int stack_top, int t_kick_gain)
{
    const int rows = 4 * (1 - from.y) - turn.cell_rows;
    if (block_types[from.type].id == 'T') {
        return rows - 4 * t_kick_gain + 4 * t_moves_aside(from, turn, x, stack_top);
    }
    const int quarter_turns = (turn.turns - from.turns + 4) % 4;
    return rows + 4 * (std::abs(x - from.x) + std::min(quarter_turns, 4 - quarter_turns));
}

// What a block of one start spends for each of its type's groups of turns at each first column;
// cant where none of them fits.
struct start_costs {
    std::array<std::array<int32_t, grid_width>, 4> quarters{};
};

void fill_costs(const piece& from, const piece* respawned, int stack_top, int rows, start_costs* out)
{
    const type_facts& t = facts_of_types()[static_cast<size_t>(from.type)];
    const int gain = kick_gain(from, stack_top);
    const int respawned_gain = respawned != nullptr ? kick_gain(*respawned, stack_top) : 0;
    for (int g = 0; g < t.group_count; g++) {
        const column_group& group = t.groups[static_cast<size_t>(g)];
        for (int c = 0; c < grid_width; c++) {
            int best = cant;
            for (int i = 0; i < group.turn_count && c + group.width <= grid_width; i++) {
                const turn_facts& turn = group.turns[static_cast<size_t>(i)];
                if (turn.height > rows) {
                    continue; // taller than the rows to fill
                }
                const int x = c - turn.left_column;
                best = std::min(best, quarters_to(from, turn, x, stack_top, gain));
                if (respawned != nullptr) {
                    best = std::min(best, 8 + quarters_to(*respawned, turn, x, stack_top, respawned_gain));
                }
            }
            out->quarters[static_cast<size_t>(g)][static_cast<size_t>(c)] = best;
        }
    }
}

uint64_t mixed(uint64_t a, uint64_t b)
{
    uint64_t hash = (a ^ 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
    hash = (hash ^ hash >> 31 ^ b) * 0x94D049BB133111EBull;
    return hash ^ hash >> 29;
}

} // namespace

// ---------------------------------------------------------------- the tables of a thread

struct cover_memo::tables {
    // The cheapest covers found: everything they depend on in 44 bits and 27 (the last one set,
    // so that an empty entry matches nothing), and above those the quarters.
    struct cover_entry {
        uint64_t key = 0;
        uint64_t more_and_quarters = 0;
    };
    static constexpr uint64_t more_bits = (uint64_t{1} << 27) - 1;
    std::vector<cover_entry> covers = std::vector<cover_entry>(size_t{1} << 18);

    // What the blocks of a start spend, by the start.
    struct costs_entry {
        uint64_t key = ~uint64_t{0};
        start_costs costs;
    };
    std::vector<costs_entry> costs = std::vector<costs_entry>(256);

    // The states of the search for one cover: valid while their stamp is that search's.
    struct state {
        uint64_t key = 0;
        uint32_t stamp = 0;
        int32_t quarters = 0;
    };
    static constexpr size_t state_slots = size_t{1} << 14;
    std::vector<state> states = std::vector<state>(state_slots);
    uint32_t stamp = 0;

    const start_costs& costs_of(const piece& from, const piece* respawned, int stack_top, int rows)
    {
        const uint64_t key = piece_bits(from) | static_cast<uint64_t>(stack_top) << 14 |
                             static_cast<uint64_t>(rows) << 19 |
                             (respawned != nullptr ? (piece_bits(*respawned) | 1u << 14) << 22 : 0);
        costs_entry& e = costs[static_cast<size_t>(mixed(key, 0)) & (costs.size() - 1)];
        if (e.key != key) {
            e.key = key;
            fill_costs(from, respawned, stack_top, rows, &e.costs);
        }
        return e.costs;
    }

    void next_stamp()
    {
        if (++stamp == 0) { // every stamp used: the states start over
            std::fill(states.begin(), states.end(), state{});
            stamp = 1;
        }
    }
};

cover_memo::cover_memo() : tables_(std::make_unique<tables>()) {}
cover_memo::~cover_memo() = default;

namespace {

// ---------------------------------------------------------------- the search

// Blocks to come that start alike: where, how many, and where their count taken is in `used`.
struct start {
    piece from;
    int count = 0;
    bool respawns = false; // the block in play, which two holds may bring back to its spawn place
    int shift = 0;
    uint64_t one = 0;  // 1 << shift, or 0 when as many come as blocks are locked
    uint64_t mask = 0; // the bits of its count
    const type_facts* type = nullptr;
};

// The cells of columns c + 1 to c + 3 as the search keeps them: 5 bits a column, whose top bit
// stays free, so that a comparison of all three is one subtraction.
constexpr uint32_t ahead_of(int next, int second, int third)
{
    return static_cast<uint32_t>(next | second << 5 | third << 10);
}
constexpr uint32_t ahead_guards = ahead_of(16, 16, 16);

// A block of a start and a group of turns whose first column is c: the cells it gives column c
// and the next three, and what it spends.
struct option {
    int32_t quarters = 0;
    uint32_t ahead = 0;
    int8_t first = 0;
    int8_t start = 0;
};

class cover_search {
public:
    // `needs`: the empty cells of each column, 3 bits a column.
    cover_search(const position& p, uint64_t needs, int left, bool hold, int stack_top, int rows,
                 cover_memo::tables* t);
    // In quarters, or cant; unknown when it cannot count the blocks to come.
    int cheapest() { return known_ ? from_column(0, 0, 0) : unknown; }

private:
    // `costs` holds only until the next start's are looked up (one start's entry may take the
    // place of another's): the options are made at once.
    void add_options(int s, const start_costs& costs);
    int from_column(int c, uint32_t carry, uint64_t used);
    void take(int c, int from, int need, uint32_t ahead, uint64_t used, int spent, int* best);
    int at_the_end(uint64_t used) const { return counts_holds_ && used != without_hold_ ? 4 : 0; }

    std::array<int, grid_width + max_block_width> needs_{};
    std::array<uint32_t, grid_width> needs_ahead_{}; // of columns c + 1 to c + 3, with the guards
    std::array<start, most_starts> starts_{};
    int start_count_ = 0;
    std::array<std::array<option, most_starts * 4>, grid_width> options_;
    std::array<int, grid_width> option_count_{};
    bool counts_holds_ = false;
    uint64_t without_hold_ = 0; // `used` when the blocks are taken as they come, without a hold
    bool known_ = true;
    cover_memo::tables* t_;
};

cover_search::cover_search(const position& p, uint64_t needs, int left, bool hold, int stack_top, int rows,
                           cover_memo::tables* t)
    : t_(t)
{
    for (int x = 0; x < grid_width; x++) {
        needs_[static_cast<size_t>(x)] = static_cast<int>(needs >> (3 * x) & 7);
    }
    for (int c = 0; c < grid_width; c++) {
        needs_ahead_[static_cast<size_t>(c)] =
            ahead_of(needs_[static_cast<size_t>(c + 1)], needs_[static_cast<size_t>(c + 2)],
                     needs_[static_cast<size_t>(c + 3)]) |
            ahead_guards;
    }
    piece pieces[most_blocks_to_come];
    int start_of[most_blocks_to_come];
    const int n = blocks_to_come(p, left, hold, pieces);
    const bool twice = can_hold_twice(p, hold);
    const piece respawned = twice ? after_holds(p, 2).active : p.active;
    // The block in play that two holds may bring back pays for them, so it counts apart.
    for (int i = 0; i < n; i++) {
        const bool respawns = i == 0 && twice;
        int s = 0;
        while (s < start_count_ && (respawns || starts_[static_cast<size_t>(s)].respawns ||
                                    !(starts_[static_cast<size_t>(s)].from == pieces[i]))) {
            s++;
        }
        if (s == start_count_ && start_count_ == most_starts) {
            known_ = false; // more starts than it counts: it knows nothing
            return;
        }
        if (s == start_count_) {
            start& st = starts_[static_cast<size_t>(start_count_++)];
            st.from = pieces[i];
            st.respawns = respawns;
            st.type = &facts_of_types()[static_cast<size_t>(pieces[i].type)];
            add_options(s, t_->costs_of(pieces[i], respawns ? &respawned : nullptr, stack_top, rows));
        }
        starts_[static_cast<size_t>(s)].count++;
        start_of[i] = s;
    }
    // The counts that can run out are kept in `used`; the others need no count.
    int bits = 0, unlimited = 0;
    for (int s = 0; s < start_count_; s++) {
        start& st = starts_[static_cast<size_t>(s)];
        const int width = std::bit_width(static_cast<unsigned>(st.count));
        if (st.count < left && bits + width <= 40) {
            st.shift = bits;
            st.one = uint64_t{1} << bits;
            st.mask = (uint64_t{1} << width) - 1;
            bits += width;
        } else {
            unlimited++; // a count not kept makes the bound weaker, never wrong
        }
    }
    // Taken as they come, the blocks need no hold: the block in play and the next ones, the held
    // one (or, before the first hold, the last one) left waiting. Any other choice of blocks
    // needs a hold at least. Two holds of the block in play pay for theirs already.
    counts_holds_ = hold && !twice && unlimited <= 1 && n > left;
    const int waiting = p.hold_used ? 1 : n - 1;
    for (int i = 0; i < n; i++) {
        without_hold_ += i == waiting ? 0 : starts_[static_cast<size_t>(start_of[i])].one;
    }
    t_->next_stamp();
}

// The blocks of a start that may stand at each column, a group of turns after another: added
// start after start, so that each column has them in the order of the starts.
void cover_search::add_options(int s, const start_costs& costs)
{
    const start& st = starts_[static_cast<size_t>(s)];
    for (int g = 0; g < st.type->group_count; g++) {
        const column_group& group = st.type->groups[static_cast<size_t>(g)];
        option o;
        o.first = static_cast<int8_t>(group.profile & 15);
        o.ahead = ahead_of(group.profile >> 4 & 15, group.profile >> 8 & 15, group.profile >> 12 & 15);
        o.start = static_cast<int8_t>(s);
        for (int c = 0; c + group.width <= grid_width; c++) {
            o.quarters = costs.quarters[static_cast<size_t>(g)][static_cast<size_t>(c)];
            if (o.quarters < cant && o.first <= needs_[static_cast<size_t>(c)]) {
                options_[static_cast<size_t>(c)][static_cast<size_t>(option_count_[static_cast<size_t>(c)]++)] = o;
            }
        }
    }
}

// The cheapest way on from column c: `carry` holds the cells that blocks starting left of c give
// columns c, c + 1 and c + 2, as ahead_of has them; `used` the blocks taken of each start.
int cover_search::from_column(int c, uint32_t carry, uint64_t used)
{
    if (c == grid_width) {
        return at_the_end(used);
    }
    const uint64_t key = used << 19 | uint64_t{carry} << 4 | static_cast<uint64_t>(c);
    const size_t slots = cover_memo::tables::state_slots;
    size_t slot = static_cast<size_t>(mixed(key, 0)) & (slots - 1);
    cover_memo::tables::state* free_slot = nullptr;
    // States are only added while a search lasts: the first free slot ends the probe.
    for (int probe = 0; probe < 8; probe++, slot = (slot + 1) & (slots - 1)) {
        cover_memo::tables::state& st = t_->states[slot];
        if (st.stamp != t_->stamp) {
            free_slot = &st;
            break;
        }
        if (st.key == key) {
            return st.quarters;
        }
    }
    int best = cant;
    take(c, 0, needs_[static_cast<size_t>(c)] - static_cast<int>(carry & 31), carry >> 5, used, 0, &best);
    if (free_slot != nullptr) {
        *free_slot = {key, t_->stamp, best};
    }
    return best;
}

// Blocks whose first column is c, from option `from` on (so that each set of blocks is tried
// once), until column c has its cells: `need` more, `ahead` what columns c + 1 to c + 3 have.
void cover_search::take(int c, int from, int need, uint32_t ahead, uint64_t used, int spent, int* best)
{
    if (need == 0) {
        const int rest = from_column(c + 1, ahead, used);
        if (rest < cant) {
            *best = std::min(*best, spent + rest);
        }
        return;
    }
    const auto& here = options_[static_cast<size_t>(c)];
    const int count = option_count_[static_cast<size_t>(c)];
    const uint32_t room = needs_ahead_[static_cast<size_t>(c)];
    for (int i = from; i < count; i++) {
        const option& o = here[static_cast<size_t>(i)];
        const start& st = starts_[static_cast<size_t>(o.start)];
        const uint32_t next = ahead + o.ahead;
        if (o.first > need || ((room - next) & ahead_guards) != ahead_guards ||
            (st.one != 0 && static_cast<int>(used >> st.shift & st.mask) >= st.count)) {
            continue; // too many cells here or in the next columns, or none of its start left
        }
        take(c, i, need - o.first, next, used + st.one, spent + o.quarters, best);
    }
}

} // namespace

// ---------------------------------------------------------------- the bound

MORVAT_COUNTS_CELLS int cover_bound(const position& p, int left, bool hold, int stack_top, cover_memo* memo)
{
    if (memo == nullptr) {
        cover_memo own;
        return cover_bound(p, left, hold, stack_top, &own);
    }
    if (left <= 0 || left > 31 || !stacked_from_the_floor(p.f)) {
        return 0;
    }
    const int rows = (p.f.cell_count() + 4 * left) / grid_width;
    if (rows > most_rows || p.f.filled_row_count() > rows) {
        return 0;
    }
    // The empty cells of each column counted in three bit planes, row by row.
    int row_sum = 0;
    row_bits ones = 0, twos = 0, fours = 0;
    for (int y = grid_height - rows; y < grid_height; y++) {
        const row_bits empty = static_cast<row_bits>(~p.f.rows[y] & full_row);
        row_sum += y * std::popcount(empty);
        const row_bits carry = ones & empty;
        ones ^= empty;
        fours |= twos & carry;
        twos ^= carry;
    }
    uint64_t needs = 0;
    for (int x = 0; x < grid_width; x++) {
        needs |= static_cast<uint64_t>((ones >> x & 1) | (twos >> x & 1) << 1 | (fours >> x & 1) << 2) << (3 * x);
    }
    // Everything the cheapest cover depends on: the cells of each column, the blocks to come and
    // where they start, and the stack's top.
    const uint64_t key[2] = {needs | static_cast<uint64_t>(rows) << 30 | static_cast<uint64_t>(left) << 33 |
                                 static_cast<uint64_t>(stack_top) << 38 | static_cast<uint64_t>(hold) << 43,
                             piece_bits(p.active) | static_cast<uint64_t>(p.held.type) << 14 |
                                 static_cast<uint64_t>(p.held.turns) << 17 | static_cast<uint64_t>(p.hold_used) << 19 |
                                 static_cast<uint64_t>(p.block_type) << 20 | static_cast<uint64_t>(p.type_count) << 23 |
                                 uint64_t{1} << 26};
    cover_memo::tables& t = memo->own();
    cover_memo::tables::cover_entry& e = t.covers[static_cast<size_t>(mixed(key[0], key[1])) & (t.covers.size() - 1)];
    if (e.key != key[0] || (e.more_and_quarters & cover_memo::tables::more_bits) != key[1]) {
        const int found = std::min(cover_search(p, needs, left, hold, stack_top, rows, &t).cheapest(), cant);
        e.key = key[0];
        e.more_and_quarters = key[1] | static_cast<uint64_t>(static_cast<uint32_t>(found)) << 32;
    }
    const int quarters = static_cast<int32_t>(static_cast<uint32_t>(e.more_and_quarters >> 32));
    if (quarters == unknown) {
        return 0;
    }
    if (quarters >= cant) {
        return no_cover;
    }
    return std::max(0, row_sum + quarters + 3) / 4;
}

} // namespace solve
