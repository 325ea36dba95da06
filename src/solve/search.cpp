// The turn-by-turn searches: perfect clears and stacks to build.
#include "solve/search.h"

#include "input/input.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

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
        p.held = piece_of_block(hold_block);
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
    if (!p.hold_used) {
        q.held = p.active;
        q.block_type = next_type(p.block_type, p.type_count);
        q.active = spawned_piece(q.block_type);
        q.hold_used = true;
    } else {
        q.held = p.active;
        q.active = spawned_piece(p.held.type);
        q.active.turns = p.held.turns;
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

// ---------------------------------------------------------------- stack targets

std::optional<target_stack> read_target(const std::string& text, std::string* problem)
{
    target_stack target;
    size_t start = 0;
    int line = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string row = text.substr(start, end - start);
        if (!row.empty() && row.back() == '\r') {
            row.pop_back();
        }
        start = end + 1;
        line++;
        if (line > grid_height) {
            *problem = "line " + std::to_string(line) + ": more than 20 lines";
            return std::nullopt;
        }
        if (row.size() != static_cast<size_t>(grid_width)) {
            *problem = "line " + std::to_string(line) + ": " + std::to_string(row.size()) + " characters, a row has 10";
            return std::nullopt;
        }
        const int y = line - 1;
        for (int x = 0; x < grid_width; x++) {
            const char c = row[x];
            if (c != '.' && c != '#' && type_of_letter(c) < 0) {
                *problem =
                    "line " + std::to_string(line) + ": \"" + std::string(1, c) + "\" is none of . # I T Z J O L S";
                return std::nullopt;
            }
            target.letters[y][x] = c;
            if (c != '.') {
                target.cells.rows[y] |= static_cast<row_bits>(1u << x);
            }
        }
        if (target.cells.rows[y] == full_row) {
            *problem = "line " + std::to_string(line) + ": a full row, which the game clears at once";
            return std::nullopt;
        }
    }
    if (line != grid_height) {
        *problem = "line " + std::to_string(line + 1) + ": missing, a stack has 20 lines";
        return std::nullopt;
    }
    return target;
}

// ---------------------------------------------------------------- searching

namespace {

constexpr size_t memo_capacity = 3 << 20;            // positions remembered per count of blocks (about 100 bytes each)
constexpr int most_candidates = 64;                  // blocks that can come in the turns searched
constexpr size_t placements_kept_capacity = 1 << 16; // playfields whose placements are kept

// The lowest a block's top cell can sit in its matrix, over its turns.
int deepest_top_row(int type)
{
    int deepest = 0;
    for (int turns = 0; turns < 4; turns++) {
        const auto& shape = shape_rows(type, turns);
        int top = 0;
        while (top < max_block_width && shape[top] == 0) {
            top++;
        }
        deepest = std::max(deepest, top);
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

// The fewest moves aside and turns that give a block a cell in `column`, from where it stands.
// A T's kick moves it aside within a turn, so for a T this says nothing.
int fewest_aside(const piece& p, int column)
{
    if (block_types[p.type].id == 'T') {
        return 0;
    }
    int fewest = INT32_MAX;
    for (int turns = 0; turns < 4; turns++) {
        const int quarter_turns = (turns - p.turns + 4) % 4;
        const int turning = std::min(quarter_turns, 4 - quarter_turns);
        row_bits columns = 0;
        for (const row_bits row : shape_rows(p.type, turns)) {
            columns |= row;
        }
        for (int c = 0; c < max_block_width; c++) {
            if ((columns >> c & 1) != 0) {
                fewest = std::min(fewest, turning + std::abs(column - (p.x + c)));
            }
        }
    }
    return fewest;
}

int first_filled_row(const field& f)
{
    int y = 0;
    while (y < grid_height && f.rows[y] == 0) {
        y++;
    }
    return y;
}

struct memo_key {
    uint64_t words[5] = {};
    bool operator==(const memo_key&) const = default;
};

struct memo_hash {
    size_t operator()(const memo_key& k) const
    {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (const uint64_t w : k.words) {
            h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        return static_cast<size_t>(h);
    }
};

uint64_t piece_bits(const piece& p)
{
    return static_cast<uint64_t>(p.type) | static_cast<uint64_t>(p.turns) << 3 | static_cast<uint64_t>(p.x + 8) << 5 |
           static_cast<uint64_t>(p.y + 8) << 10;
}

memo_key key_of(const position& p, int left)
{
    memo_key k;
    for (int y = 0; y < grid_height; y++) {
        k.words[y / 5] |= static_cast<uint64_t>(p.f.rows[y]) << (y % 5 * grid_width);
    }
    k.words[4] = piece_bits(p.active) | piece_bits(p.held) << 16 | static_cast<uint64_t>(p.block_type) << 32 |
                 static_cast<uint64_t>(p.hold_used) << 36 | static_cast<uint64_t>(p.compacting) << 37 |
                 static_cast<uint64_t>(left) << 40;
    return k;
}

// The sizes of the 4-connected areas of `cells` all divide by 4.
bool areas_fit_blocks(field cells)
{
    for (int y = 0; y < grid_height; y++) {
        while (cells.rows[y] != 0) {
            int size = 0;
            int stack[grid_width * grid_height][2];
            int depth = 0;
            const int x0 = std::countr_zero(cells.rows[y]);
            cells.rows[y] &= static_cast<row_bits>(~(1u << x0));
            stack[depth][0] = x0;
            stack[depth++][1] = y;
            while (depth > 0) {
                depth--;
                const int x = stack[depth][0], yy = stack[depth][1];
                size++;
                const int around[4][2] = {{x - 1, yy}, {x + 1, yy}, {x, yy - 1}, {x, yy + 1}};
                for (const auto& [ax, ay] : around) {
                    if (ax >= 0 && ax < grid_width && ay >= 0 && ay < grid_height && (cells.rows[ay] >> ax & 1) != 0) {
                        cells.rows[ay] &= static_cast<row_bits>(~(1u << ax));
                        stack[depth][0] = ax;
                        stack[depth++][1] = ay;
                    }
                }
            }
            if (size % 4 != 0) {
                return false;
            }
        }
    }
    return true;
}

struct turn_taken {
    bool hold;
    cells locked;
};

class turn_search {
public:
    turn_search(const search_limits& limits, const target_stack* target) : limits_(limits), target_(target)
    {
        if (target_ != nullptr) {
            for (int type = 0; type < block_type_total; type++) {
                for (int y = 0; y < grid_height; y++) {
                    for (int x = 0; x < grid_width; x++) {
                        const char c = target_->letters[y][x];
                        if (c == '#' || c == block_types[type].id) {
                            allowed_[type].rows[y] |= static_cast<row_bits>(1u << x);
                        }
                    }
                }
            }
        }
        started_ = std::chrono::steady_clock::now();
        last_progress_ = started_;
    }

    search_answer run(const position& from);

private:
    bool count_can_work(const position& from, int blocks) const;
    void search(const position& p, int left, int bytes);
    bool try_turn(const position& p, bool hold, const placement& pl, int left, int bytes);
    bool worth_going_on(const position& p, int left) const;
    int remaining_bound(const position& p, int left, int blocks) const;
    row_bits columns_to_fill(const position& p, int left) const;
    int lowest_top_row(const position& p, int left) const;
    bool allowed(const position& p, const cells& c) const;
    void watch_the_clock();
    const std::vector<placement>& placements_of(const field& f, const piece& start, placement_generator& generator);
    std::string commands_of(const position& from, const std::vector<turn_taken>& turns) const;

    const search_limits& limits_;
    const target_stack* target_;
    std::array<field, block_type_total> allowed_{}; // per type: the target's cells it may fill
    struct choice {
        bool hold;
        const placement* pl;
    };
    std::vector<placement_generator> generators_; // [2 * depth + hold]
    std::vector<std::vector<choice>> choices_;    // [depth]
    std::unordered_map<memo_key, int32_t, memo_hash> memo_;
    // The placements of a block on a playfield, kept: the same playfield comes back with other
    // blocks held or to come. Their paths are not kept (commands_of finds them again).
    std::unordered_map<memo_key, std::vector<placement>, memo_hash> placements_kept_;
    std::vector<turn_taken> taken_, best_taken_;
    int best_bytes_ = INT32_MAX;
    double first_found_ = -1;
    int first_bytes_ = 0;
    int blocks_ = 0;
    int64_t placements_ = 0;
    bool out_of_time_ = false;
    std::chrono::steady_clock::time_point started_, last_progress_;
};

bool turn_search::count_can_work(const position& from, int blocks) const
{
    const int cells_after = from.f.cell_count() + 4 * blocks;
    if (target_ != nullptr) {
        return cells_after == target_->cells.cell_count();
    }
    return cells_after % (grid_width) == 0 && from.f.filled_row_count() * grid_width <= cells_after;
}

search_answer turn_search::run(const position& from)
{
    search_answer answer;
    for (int blocks = 1; blocks <= limits_.max_blocks; blocks++) {
        if (!count_can_work(from, blocks)) {
            answer.deepest_done = blocks;
            continue;
        }
        blocks_ = blocks;
        answer.working_on = blocks;
        generators_.assign(2 * blocks, placement_generator{});
        choices_.assign(blocks, {});
        memo_.clear();
        taken_.clear();
        search(from, blocks, 0);
        answer.placements = placements_;
        answer.first_found = first_found_;
        answer.first_bytes = first_bytes_;
        if (out_of_time_) {
            answer.outcome = search_outcome::out_of_time;
            if (best_bytes_ != INT32_MAX) { // the fewest blocks, but fewer bytes may exist
                answer.blocks = blocks;
                answer.commands = commands_of(from, best_taken_);
            }
            return answer;
        }
        if (best_bytes_ != INT32_MAX) {
            answer.outcome = search_outcome::found;
            answer.blocks = blocks;
            answer.commands = commands_of(from, best_taken_);
            answer.deepest_done = blocks;
            return answer;
        }
        answer.deepest_done = blocks;
    }
    answer.placements = placements_;
    return answer;
}

// The lowest row a remaining block's top cell may have: every cell must stay within the rows
// the remaining cells can still clear, or within the target.
int turn_search::lowest_top_row(const position& p, int left) const
{
    if (target_ != nullptr) {
        for (int y = 0; y < grid_height; y++) {
            if ((target_->cells.rows[y] & ~p.f.rows[y]) != 0) {
                return y;
            }
        }
        return grid_height;
    }
    return grid_height - (p.f.cell_count() + 4 * left) / grid_width;
}

// The blocks placed in the next `left` turns are `left` of the first left + 1 of: the block in
// play, the held one, and the next ones of the cycle.
int candidates(const position& p, int left, piece* out)
{
    int n = 0;
    out[n++] = p.active;
    if (p.hold_used) {
        out[n] = spawned_piece(p.held.type);
        out[n++].turns = p.held.turns;
    }
    int8_t type = p.block_type;
    while (n < left + 1) {
        type = next_type(type, p.type_count);
        out[n++] = spawned_piece(type);
    }
    return n;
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

// Each of the blocks of the next `left` turns needs at least fewest_to_reach commands. The bound
// is for `blocks` of them (left, or left - 1 once one is chosen).
int turn_search::remaining_bound(const position& p, int left, int blocks) const
{
    const int lowest_top = lowest_top_row(p, left);
    const int stack_top = first_filled_row(p.f);
    piece pieces[most_candidates];
    int costs[most_candidates];
    const int n = candidates(p, left, pieces);
    for (int i = 0; i < n; i++) {
        costs[i] = fewest_to_reach(pieces[i], lowest_top, stack_top);
    }
    int bound = sum_of_extremes(costs, n, blocks, false);
    if (blocks < left) {
        return bound; // the block being placed may fill the outer columns itself
    }
    // Some block must reach the leftmost column still to fill, and another (no block is 5 wide)
    // the rightmost: moves aside and turns on top of the moves down.
    const row_bits needed = columns_to_fill(p, left);
    if (needed == 0) {
        return bound;
    }
    const int leftmost = std::countr_zero(needed);
    const int rightmost = grid_width - 1 - std::countl_zero(static_cast<row_bits>(needed << (16 - grid_width)));
    auto fewest_to_column = [&](int column) {
        int fewest = INT32_MAX;
        for (int i = 0; i < n; i++) {
            fewest = std::min(fewest, fewest_aside(pieces[i], column));
        }
        return fewest;
    };
    bound += fewest_to_column(leftmost);
    if (rightmost - leftmost >= max_block_width && blocks >= 2) {
        bound += fewest_to_column(rightmost);
    }
    return bound;
}

// The columns with a cell that a block must still fill: the empty cells of filled rows (every
// one must be full before the playfield can be empty), or every column when a row still empty
// must fill too; for a stack, the target's empty cells. Rows cleared keep the columns.
row_bits turn_search::columns_to_fill(const position& p, int left) const
{
    row_bits needed = 0;
    for (int y = 0; y < grid_height; y++) {
        if (target_ != nullptr) {
            needed |= static_cast<row_bits>(target_->cells.rows[y] & ~p.f.rows[y]);
        } else if (p.f.rows[y] != 0) {
            needed |= static_cast<row_bits>(~p.f.rows[y] & full_row);
        }
    }
    if (target_ == nullptr && p.f.filled_row_count() < (p.f.cell_count() + 4 * left) / grid_width) {
        needed = full_row;
    }
    return needed;
}

bool turn_search::allowed(const position& p, const cells& c) const
{
    if (target_ == nullptr) {
        return true;
    }
    const field& may = allowed_[p.active.type];
    for (int r = 0; r < max_block_width; r++) {
        const int y = c.top + r;
        if (c.rows[r] != 0 && (y >= grid_height || (c.rows[r] & ~may.rows[y]) != 0)) {
            return false;
        }
    }
    return true;
}

// After a lock, with `left` blocks to go: can the goal still be reached?
bool turn_search::worth_going_on(const position& p, int left) const
{
    if (target_ != nullptr) {
        field unfilled;
        for (int y = 0; y < grid_height; y++) {
            unfilled.rows[y] = target_->cells.rows[y] & ~p.f.rows[y];
        }
        return areas_fit_blocks(unfilled);
    }
    if (p.f.filled_row_count() * grid_width > p.f.cell_count() + 4 * left) {
        return false;
    }
    // Full rows take as many cells from even columns as from odd ones, and row clears keep
    // columns: the blocks must make up the difference.
    int odd_minus_even = 0;
    for (const row_bits row : p.f.rows) {
        odd_minus_even += std::popcount(static_cast<row_bits>(row & 0b1010101010)) -
                          std::popcount(static_cast<row_bits>(row & 0b0101010101));
    }
    piece pieces[most_candidates];
    int imbalances[most_candidates];
    const int n = candidates(p, left, pieces);
    for (int i = 0; i < n; i++) {
        imbalances[i] = column_imbalance(pieces[i].type);
    }
    return std::abs(odd_minus_even) <= sum_of_extremes(imbalances, n, left, true);
}

const std::vector<placement>& turn_search::placements_of(const field& f, const piece& start,
                                                         placement_generator& generator)
{
    position at;
    at.f = f;
    at.active = start;
    const memo_key key = key_of(at, 0);
    if (const auto kept = placements_kept_.find(key); kept != placements_kept_.end()) {
        return kept->second;
    }
    // Kept lists are never dropped during a search: the turns below this one point into them.
    if (placements_kept_.size() >= placements_kept_capacity) {
        return generator.generate(f, start);
    }
    return placements_kept_.emplace(key, generator.generate(f, start)).first->second;
}

void turn_search::watch_the_clock()
{
    const auto now = std::chrono::steady_clock::now();
    if (limits_.time_limit && now - started_ >= *limits_.time_limit) {
        out_of_time_ = true;
    }
    if (limits_.progress && now - last_progress_ >= std::chrono::milliseconds(250)) {
        last_progress_ = now;
        limits_.progress(blocks_, placements_);
    }
}

bool reached(const position& p, const target_stack* target)
{
    return target != nullptr ? p.f == target->cells : p.f.empty();
}

// One turn: lock the placement, then the goal or the rest of the search. False once time ran out.
bool turn_search::try_turn(const position& p, bool hold, const placement& pl, int left, int bytes)
{
    if (!allowed(p, pl.locked)) {
        return true;
    }
    if (++placements_ % 1024 == 0) {
        watch_the_clock();
    }
    position next = p;
    after_lock(&next, pl.locked);
    const int spent = bytes + hold + pl.commands;
    taken_.push_back({hold, pl.locked});
    if (reached(next, target_)) {
        if (spent < best_bytes_) {
            if (best_bytes_ == INT32_MAX) {
                first_found_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
                first_bytes_ = spent;
            }
            best_bytes_ = spent;
            best_taken_ = taken_;
        }
    } else if (left > 1 && worth_going_on(next, left - 1)) {
        search(next, left - 1, spent);
    }
    taken_.pop_back();
    return !out_of_time_;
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

void turn_search::search(const position& p, int left, int bytes)
{
    if (out_of_time_ || bytes + remaining_bound(p, left, left) >= best_bytes_) {
        return;
    }
    if (memo_.size() < memo_capacity) {
        const auto [seen, fresh] = memo_.try_emplace(key_of(p, left), bytes);
        if (!fresh) {
            if (seen->second <= bytes) {
                return;
            }
            seen->second = bytes;
        }
    }
    const int depth = blocks_ - left;
    const position held = after_hold(p);
    // On a stack that stands on the floor, a block with a cell above the lowest top row would
    // leave more filled rows than the remaining cells can clear (see worth_going_on).
    const int lowest_top = target_ != nullptr || stacked_from_the_floor(p.f) ? lowest_top_row(p, left) : 0;
    const int rest = remaining_bound(p, left, left - 1);
    const int budget = best_bytes_ - bytes - rest;
    std::vector<choice>& choices = choices_[depth];
    choices.clear();
    auto consider = [&](const std::vector<placement>& list, bool hold) {
        for (const placement& pl : list) {
            if (pl.locked.top >= lowest_top && hold + pl.commands < budget) {
                choices.push_back({hold, &pl});
            }
        }
    };
    consider(placements_of(p.f, p.active, generators_[2 * depth]), false);
    // Holding that only brings back the same block at the same place gains nothing.
    if (!(held.active == p.active)) {
        consider(placements_of(held.f, held.active, generators_[2 * depth + 1]), true);
    }
    // The lowest placements first: perfect clears and stacks fill from the bottom, and an early
    // answer bounds the rest of the search.
    std::sort(choices.begin(), choices.end(), [](const choice& a, const choice& b) {
        if (a.pl->locked.top != b.pl->locked.top) {
            return a.pl->locked.top > b.pl->locked.top;
        }
        return a.hold + a.pl->commands < b.hold + b.pl->commands;
    });
    for (const choice& c : choices) {
        if (bytes + c.hold + c.pl->commands + rest >= best_bytes_) { // best_bytes_ falls as answers come
            continue;
        }
        if (!try_turn(c.hold ? held : p, c.hold, *c.pl, left, bytes)) {
            return;
        }
    }
}

std::string turn_search::commands_of(const position& from, const std::vector<turn_taken>& turns) const
{
    std::string commands;
    position p = from;
    placement_generator generator;
    for (const turn_taken& turn : turns) {
        if (turn.hold) {
            commands.push_back('C');
            p = after_hold(p);
        }
        for (const placement& pl : generator.generate(p.f, p.active)) {
            if (pl.locked == turn.locked) {
                commands += generator.commands_to(pl);
                break;
            }
        }
        after_lock(&p, turn.locked);
    }
    return commands;
}

} // namespace

search_answer find_perfect_clear(const position& from, const search_limits& limits)
{
    return turn_search(limits, nullptr).run(from);
}

search_answer find_build(const position& from, const target_stack& target, const search_limits& limits)
{
    return turn_search(limits, &target).run(from);
}

// ---------------------------------------------------------------- checking an answer by the rules

namespace {

void start_rules(int32_t first_type, int32_t type_count)
{
    reset_game_state();
    rules_messages = 0;
    block_type = first_type;
    block_type_count = type_count;
    spawn_block();
}

void carry_out(const std::string& bytes)
{
    for (const char byte : bytes) {
        carry_out_replayed_byte(static_cast<unsigned char>(byte));
    }
}

} // namespace

std::string check_perfect_clear(int32_t first_type, int32_t type_count, const std::string& prefix,
                                const std::string& answer, int max_blocks)
{
    start_rules(first_type, type_count);
    carry_out(prefix);
    const int32_t locks_before = blocks_locked;
    const int32_t commands_before = move_count; // the prefix may hold bytes that did nothing
    carry_out(answer.substr(0, answer.empty() ? 0 : answer.size() - 1));
    const int32_t locks_before_last = blocks_locked;
    carry_out(answer.substr(answer.empty() ? 0 : answer.size() - 1));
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
    start_rules(first_type, type_count);
    carry_out(answer);
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x < grid_width; x++) {
            const int32_t cell = grid[x + y * grid_width];
            const char want = target.letters[y][x];
            const char have = cell == empty_color ? '.' : '?';
            int type = -1;
            for (int t = 0; t < block_type_total; t++) {
                if (block_types[t].color == cell) {
                    type = t;
                }
            }
            const char letter = type >= 0 ? static_cast<char>(block_types[type].id) : have;
            const bool fits = want == '#' ? letter != '.' : letter == want;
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
