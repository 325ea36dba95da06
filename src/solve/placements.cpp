// The compact playfield and the breadth-first search of placements.
#include "solve/placements.h"
#include "input/commands.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace solve {

// ---------------------------------------------------------------- the moves, from the list of commands

namespace {

// The commands of the list that move or turn the block, in the order the search tries them from
// each position: among paths of equal length the first found is kept, so the order decides
// which path an answer gives. Down first (blocked, it locks), then aside, the turns and up, as
// the search has always tried them; a command that the list gains comes after them.
constexpr command_index preferred_moves[] = {
    command_down, command_left, command_right, command_turn_clockwise, command_turn_counter_clockwise, command_up};

constexpr std::size_t moving_command_count()
{
    std::size_t count = 0;
    for (const command_info& command : game_commands) {
        count += command.moves_block() ? 1 : 0;
    }
    return count;
}

struct search_move {
    char character;
    block_move move;
};

constexpr bool preferred(int32_t command)
{
    return std::find(std::begin(preferred_moves), std::end(preferred_moves), command) != std::end(preferred_moves);
}

constexpr std::array<search_move, moving_command_count()> search_moves = [] {
    std::array<search_move, moving_command_count()> moves{};
    std::size_t n = 0;
    for (const command_index command : preferred_moves) {
        if (game_commands[command].moves_block()) { // else refused below
            moves[n++] = {game_commands[command].character, game_commands[command].move};
        }
    }
    for (int32_t command = 0; command < command_count; command++) {
        if (game_commands[command].moves_block() && !preferred(command)) {
            moves[n++] = {game_commands[command].character, game_commands[command].move};
        }
    }
    return moves;
}();

constexpr bool preferred_moves_move_the_block()
{
    return std::all_of(std::begin(preferred_moves), std::end(preferred_moves),
                       [](command_index command) { return game_commands[command].moves_block(); });
}

// The one command that locks is the first, and it moves the block one row down.
constexpr bool only_down_locks()
{
    int locking = 0;
    for (const command_info& command : game_commands) {
        locking += command.logged() && command.brings == brings_in::on_lock ? 1 : 0;
    }
    return locking == 1 && game_commands[preferred_moves[0]].brings == brings_in::on_lock &&
           search_moves[0].move == shift_by(0, 1);
}

// A position's node number holds a shift of a row and up to four columns, and a kick of up to
// four rows, without leaving the rows the search has.
constexpr bool moves_fit_the_node_numbers()
{
    return std::all_of(search_moves.begin(), search_moves.end(), [](const search_move& m) {
        return m.move.rows >= -1 && m.move.rows <= 1 && m.move.columns >= -4 && m.move.columns <= 4 &&
               m.move.kick_rows <= 4 && m.move.kick_columns >= -4 && m.move.kick_columns <= 4;
    });
}

// A shift goes one way: down, up or aside. The search takes a block straight down to the band
// above the stack, and never higher than where it starts: with a move down and aside at once
// the straight way down would not be the fewest, and a move up and aside could pay its way
// above the start (a T turned there kicks down again).
constexpr bool shifts_go_one_way()
{
    return std::all_of(search_moves.begin(), search_moves.end(),
                       [](const search_move& m) { return m.move.columns == 0 || m.move.rows == 0; });
}

static_assert(preferred_moves_move_the_block(), "the search's moves of old must still move the block");
static_assert(shifts_go_one_way(), "the search takes shifts of one way only: down, up or aside");
static_assert(only_down_locks(), "the search locks a block by one command, the move one row down");
static_assert(moves_fit_the_node_numbers(), "a move too large for the search's node numbers");

constexpr char lock_character = search_moves[0].character;

} // namespace

// ---------------------------------------------------------------- the compact playfield

namespace {

// The rows four to a word, for counts over all of them at once (in whatever order the words hold
// them: a count does not care).
constexpr size_t row_words = (sizeof(row_bits) * grid_height + 7) / 8;
std::array<uint64_t, row_words> words_of(const std::array<row_bits, grid_height>& rows)
{
    std::array<uint64_t, row_words> words{};
    std::memcpy(words.data(), rows.data(), sizeof rows);
    return words;
}

} // namespace

MORVAT_COUNTS_CELLS int field::cell_count() const
{
    int count = 0;
    for (const uint64_t word : words_of(rows)) {
        count += std::popcount(word);
    }
    return count;
}

// A row's top bit comes up in the sum of its other bits and all ones unless they are all 0.
MORVAT_COUNTS_CELLS int field::filled_row_count() const
{
    static_assert(sizeof(row_bits) == 2, "the rows are counted four to a word");
    constexpr uint64_t low_bits = 0x7FFF7FFF7FFF7FFFull, top_bits = ~low_bits;
    int count = 0;
    for (const uint64_t word : words_of(rows)) {
        count += std::popcount((((word & low_bits) + low_bits) | word) & top_bits);
    }
    return count;
}

bool field::empty() const
{
    return std::all_of(rows.begin(), rows.end(), [](row_bits row) { return row == 0; });
}

field field_of_grid()
{
    field f;
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x < grid_width; x++) {
            if (grid[x + y * grid_width] != empty_color) {
                f.rows[y] |= static_cast<row_bits>(1u << x);
            }
        }
    }
    return f;
}

int type_of_color(int32_t color)
{
    for (int type = 0; type < block_type_total; type++) {
        if (color != empty_color && block_types[type].color == color) {
            return type;
        }
    }
    return -1;
}

char letter_of_color(int32_t color)
{
    if (color == empty_color) {
        return '.';
    }
    const int type = type_of_color(color);
    return type >= 0 ? static_cast<char>(block_types[type].id) : '?';
}

std::string picture_of_playfield()
{
    std::string text;
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x < grid_width; x++) {
            text += letter_of_color(grid[x + y * grid_width]);
        }
        text += '\n';
    }
    return text;
}

// ---------------------------------------------------------------- blocks

namespace {

shape shape_of_cells(const int32_t* matrix)
{
    shape s;
    s.top_row = -1;
    s.left_column = max_block_width;
    int n = 0;
    for (int32_t r = 0; r < max_block_width; r++) {
        for (int32_t c = 0; c < max_block_width; c++) {
            if (matrix[r * max_block_width + c] != 0) {
                s.rows[r] |= static_cast<row_bits>(1u << c);
                s.cells[n++] = {static_cast<int8_t>(r), static_cast<int8_t>(c)};
                s.top_row = s.top_row < 0 ? static_cast<int8_t>(r) : s.top_row;
                s.bottom_row = static_cast<int8_t>(r);
                s.left_column = std::min(s.left_column, static_cast<int8_t>(c));
            }
        }
    }
    return s;
}

// The occupied cells moved to the matrix's top left corner: equal for two turns that give the
// same cells at some other place.
std::array<row_bits, max_block_width> cells_in_the_corner(const shape& s)
{
    std::array<row_bits, max_block_width> corner{};
    for (int r = s.top_row; r < max_block_width; r++) {
        corner[r - s.top_row] = static_cast<row_bits>(s.rows[r] >> s.left_column);
    }
    return corner;
}

shape_table make_shape_table()
{
    shape_table table{};
    for (int type = 0; type < block_type_total; type++) {
        int32_t matrix[block_cell_count];
        std::copy_n(&block_shapes[type * block_cell_count], block_cell_count, matrix);
        for (int turns = 0; turns < 4; turns++) {
            shape& s = table[type][turns];
            s = shape_of_cells(matrix);
            s.same_as = static_cast<int8_t>(turns);
            for (int earlier = turns - 1; earlier >= 0; earlier--) {
                if (cells_in_the_corner(table[type][earlier]) == cells_in_the_corner(s)) {
                    s.same_as = static_cast<int8_t>(earlier);
                }
            }
            int32_t turned[block_cell_count];
            std::copy_n(matrix, block_cell_count, turned);
            turn_square_cells(matrix, turned, block_types[type].width, true);
            std::copy_n(turned, block_cell_count, matrix);
        }
    }
    return table;
}

} // namespace

const shape_table block_shapes_turned = make_shape_table();

piece spawned_piece(int type)
{
    return piece{static_cast<int8_t>(type), 0, static_cast<int8_t>((grid_width - block_types[type].width) / 2), 0};
}

piece piece_of_block(const block& b)
{
    piece p;
    for (int type = 0; type < block_type_total; type++) {
        if (block_types[type].id == b.id) {
            p.type = static_cast<int8_t>(type);
        }
    }
    const auto rows = shape_of_cells(b.cells).rows;
    for (int turns = 3; turns >= 0; turns--) {
        if (shape_rows(p.type, turns) == rows) {
            p.turns = static_cast<int8_t>(turns);
        }
    }
    p.x = static_cast<int8_t>(b.x);
    p.y = static_cast<int8_t>(b.y);
    return p;
}

// ---------------------------------------------------------------- placements

uint64_t cells::key() const
{
    uint64_t key = static_cast<uint64_t>(top);
    for (const row_bits row : rows) {
        key = key << grid_width | row;
    }
    return key;
}

namespace {

// A matrix row's cells moved to column x, as playfield bits; false when one leaves the sides.
bool place_row(row_bits matrix_row, int x, row_bits* out)
{
    if (x < 0) {
        if ((matrix_row & ((1u << -x) - 1)) != 0) {
            return false;
        }
        *out = static_cast<row_bits>(matrix_row >> -x);
    } else {
        *out = static_cast<row_bits>(matrix_row << x);
    }
    return (*out & ~full_row) == 0;
}

int first_filled_row(const field& f)
{
    int y = 0;
    while (y < grid_height && f.rows[y] == 0) {
        y++;
    }
    return y;
}

// The rows kept between the block and the stack when the search starts lower down, so that in
// the top one nothing but the walls blocks any turn of the block: its matrix reaches down to its
// lowest cell, and a T's kick two rows lower still.
int band_margin(int type)
{
    int lowest = 0;
    for (int turns = 0; turns < 4; turns++) {
        lowest = std::max<int>(lowest, shape_of(type, turns).bottom_row);
    }
    return lowest + 1 + (block_types[type].id == 'T' ? most_rows_down_by_a_kick() : 0);
}

} // namespace

cells cells_of(const piece& p)
{
    cells c;
    c.top = -1;
    const auto& shape = shape_rows(p.type, p.turns);
    int out = 0;
    for (int r = 0; r < max_block_width; r++) {
        row_bits bits = 0;
        place_row(shape[r], p.x, &bits);
        if (bits == 0 && c.top < 0) {
            continue;
        }
        if (c.top < 0) {
            c.top = static_cast<int8_t>(p.y + r);
        }
        c.rows[out++] = bits;
    }
    return c;
}

bool fits(const field& f, const piece& p)
{
    const auto& shape = shape_rows(p.type, p.turns);
    for (int r = 0; r < max_block_width; r++) {
        if (shape[r] == 0) {
            continue;
        }
        const int y = p.y + r;
        row_bits bits = 0;
        if (y < 0 || y >= grid_height || !place_row(shape[r], p.x, &bits) || (f.rows[y] & bits) != 0) {
            return false;
        }
    }
    return true;
}

// For every turn and every row from `from_y` down, the columns where the block fits, as bits
// (column x at bit x - x_low): walls, the floor and the space above the playfield are solid, as
// grid_cell has them. Rows above from_y read as solid: the search never goes there.
void placement_generator::find_fits(const field& f, int type, int from_y)
{
    constexpr uint32_t searched_columns = (1u << 18) - 1; // x from -4 to 13
    std::array<uint32_t, row_count + max_block_width> solid{};
    for (int y = from_y; y < deepest_row + max_block_width; y++) {
        solid[y - y_low] = y < 0 || y >= grid_height
                               ? ~0u
                               : static_cast<uint32_t>(f.rows[y]) << -x_low | ~(uint32_t{full_row} << -x_low);
    }
    for (int turns = 0; turns < 4; turns++) {
        const shape& s = shape_of(type, turns);
        uint32_t* fits_of_turn = &fits_[static_cast<size_t>(turns * row_count)];
        std::fill(fits_of_turn, fits_of_turn + (from_y - y_low), 0u);
        for (int y = from_y; y <= deepest_row; y++) {
            uint32_t blocked = 0;
            for (const auto& [r, c] : s.cells) {
                blocked |= solid[y - y_low + r] >> c;
            }
            fits_of_turn[y - y_low] = ~blocked & searched_columns;
        }
    }
}

const std::vector<placement>& placement_generator::generate(const field& f, const piece& start, move_set moves,
                                                            int lowest_top)
{
    found_.clear();
    skipped_ = 0;
    int top_y = start.y; // the highest row the search goes to
    if (moves != move_set::turn_slide_drop) {
        // Above the stack nothing but the walls blocks a move, alike on every row down to
        // band_top: the fewest commands to anywhere lower go straight down to it first, and a
        // block lower down gains nothing by going up past it. Above the playfield is solid too:
        // a T turned against it may kick down, so a T that stands that high is searched from
        // where it is.
        const int band_top = std::max(first_filled_row(f) - band_margin(start.type), y_low + 1);
        const bool kicks_off_the_top = start.y < 0 && block_types[start.type].id == 'T';
        if (start.y < band_top && !kicks_off_the_top) {
            skipped_ = band_top - start.y;
        }
        top_y = std::min<int>(start.y + skipped_, band_top);
    }
    find_fits(f, start.type, top_y);
    open_ = fits_;
    for (auto& rows : locked_) {
        rows.fill(0);
    }
    const int first = node_of(start.turns, start.x, start.y + skipped_);
    switch (moves) {
    case move_set::every:
        search<move_set::every>(start.type, top_y, first, lowest_top);
        break;
    case move_set::no_up:
        search<move_set::no_up>(start.type, top_y, first, lowest_top);
        break;
    case move_set::turn_slide_drop:
        search<move_set::turn_slide_drop>(start.type, top_y, first, lowest_top);
        break;
    }
    return found_;
}

// Positions come out in order of commands, so the first lock of a set of cells is its fewest.
// Two locks of the same cells have the same top row: both are kept or neither.
inline void placement_generator::note_lock(const piece& at, int32_t commands, int node, bool merge, int lowest_top)
{
    const shape& s = shape_of(at.type, at.turns);
    if (at.y + s.top_row < lowest_top) {
        return;
    }
    if (merge) {
        uint32_t& row = locked_[s.same_as][at.y + s.top_row - y_low];
        const uint32_t bit = 1u << (at.x + s.left_column - x_low);
        if ((row & bit) != 0) {
            return;
        }
        row |= bit;
    }
    found_.push_back({cells_of(at), at, commands, node});
}

// Breadth first, a level of commands at a time; the commands in the order of search_moves
// (S A D X Z W), so that among paths of equal length the first found is kept.
template <move_set moves>
void placement_generator::search(int type, int top_y, int start_node, int lowest_top)
{
    constexpr bool merge = moves != move_set::turn_slide_drop;
    const bool kicks = moves != move_set::turn_slide_drop && block_types[type].id == 'T';
    const int top_row_node = (top_y - y_low) << 5; // no move goes higher than this
    int head = 0, tail = 0;
    int node = start_node;
    auto visit = [&](int next, char command) {
        uint32_t& word = open_[static_cast<size_t>(next >> 5)];
        const uint32_t bit = 1u << (next & 31);
        if ((word & bit) == 0) {
            return; // blocked, or reached already
        }
        word &= ~bit;
        parent_[static_cast<size_t>(next)] = static_cast<int16_t>(node);
        via_[static_cast<size_t>(next)] = command;
        queue_[static_cast<size_t>(tail++)] = static_cast<int16_t>(next);
    };
    // A turn, and when it is blocked, a T's kick: aside and one row lower, then two rows lower.
    auto turn = [&](const block_move& m, char command) {
        const int turned = (((node >> 10) + m.quarter_turns + 4) & 3) << 10 | (node & 1023);
        if (has(fits_, turned)) {
            visit(turned, command);
            return;
        }
        for (int rows = 1; kicks && rows <= m.kick_rows; rows++) {
            const int kicked = turned + m.kick_columns + rows * row_step;
            if (has(fits_, kicked)) {
                visit(kicked, command);
                return;
            }
        }
    };
    // Every move but the first (down, which locks when it is blocked), as the move set has it: up
    // only in `every`, and no higher than top_y; below its starting row a block that slides and
    // drops only goes down.
    auto take_move = [&](auto index) {
        constexpr search_move m = search_moves[decltype(index)::value];
        if constexpr (m.move.quarter_turns != 0) {
            turn(m.move, m.character);
        } else if constexpr (m.move.rows < 0) {
            if constexpr (moves == move_set::every) {
                if ((node & 1023) >= top_row_node - m.move.rows * row_step) {
                    visit(node + m.move.columns + m.move.rows * row_step, m.character);
                }
            }
        } else if constexpr (m.move.rows == 0 || moves != move_set::turn_slide_drop) {
            visit(node + m.move.columns + m.move.rows * row_step, m.character);
        }
    };
    auto take_moves_after_down = [&]<std::size_t... i>(std::index_sequence<i...>)
    {
        (take_move(std::integral_constant<std::size_t, i + 1>{}), ...);
    };
    open_[static_cast<size_t>(start_node >> 5)] &= ~(1u << (start_node & 31));
    parent_[static_cast<size_t>(start_node)] = -1;
    queue_[static_cast<size_t>(tail++)] = static_cast<int16_t>(start_node);
    int level = skipped_; // the commands to the nodes from head to level_end
    int level_end = tail;
    while (head < tail) {
        if (head == level_end) {
            level++;
            level_end = tail;
        }
        node = queue_[static_cast<size_t>(head++)];
        if (has(fits_, node + row_step)) {
            visit(node + row_step, lock_character);
        } else {
            note_lock(piece{static_cast<int8_t>(type), static_cast<int8_t>(node >> 10),
                            static_cast<int8_t>((node & 31) + x_low), static_cast<int8_t>((node >> 5 & 31) + y_low)},
                      level + 1, node, merge, lowest_top);
        }
        if (moves == move_set::turn_slide_drop && (node & 1023) >> 5 != top_row_node >> 5) {
            continue; // below its starting row the block only goes down
        }
        take_moves_after_down(std::make_index_sequence<search_moves.size() - 1>{});
    }
    visited_total_ += tail;
}

std::string placement_generator::commands_to(const placement& p) const
{
    std::string commands(1, lock_character);
    for (int node = p.end; parent_[node] >= 0; node = parent_[node]) {
        commands.push_back(via_[node]);
    }
    commands.append(static_cast<size_t>(skipped_), lock_character);
    std::reverse(commands.begin(), commands.end());
    return commands;
}

std::vector<piece> placement_generator::pieces_to(const placement& p) const
{
    const auto piece_at = [&](int node) {
        return piece{p.at.type, static_cast<int8_t>(node >> 10), static_cast<int8_t>((node & 31) + x_low),
                     static_cast<int8_t>((node >> 5 & 31) + y_low)};
    };
    std::vector<piece> reached; // the search's positions back from the lock, the start left out
    int root = p.end;
    for (; parent_[root] >= 0; root = parent_[root]) {
        reached.push_back(piece_at(root));
    }
    std::vector<piece> pieces;
    for (int row = skipped_ - 1; row >= 0; row--) { // the moves down before the search
        piece above = piece_at(root);
        above.y = static_cast<int8_t>(above.y - row);
        pieces.push_back(above);
    }
    pieces.insert(pieces.end(), reached.rbegin(), reached.rend());
    pieces.push_back(p.at); // the lock's S
    return pieces;
}

int32_t fewest_commands(const field& f, const piece& start, const cells& target)
{
    placement_generator generator;
    for (const placement& p : generator.generate(f, start)) {
        if (p.locked == target) {
            return p.commands;
        }
    }
    return -1;
}

way fewest_way(const field& f, const piece& start, const cells& target)
{
    placement_generator generator;
    for (const placement& p : generator.generate(f, start)) {
        if (p.locked == target) {
            return {generator.commands_to(p), generator.pieces_to(p)};
        }
    }
    return {};
}

// ---------------------------------------------------------------- locking

int lock_cells(field* f, const cells& c, bool* compacting)
{
    for (int r = 0; r < max_block_width; r++) {
        const int y = c.top + r;
        if (y >= 0 && y < grid_height) {
            f->rows[y] |= c.rows[r];
        }
    }
    int cleared = 0;
    for (row_bits& row : f->rows) {
        if (row == full_row) {
            row = 0;
            cleared++;
        }
    }
    if (cleared > 0) {
        *compacting = true;
    }
    if (*compacting) {
        int target = grid_height - 1;
        for (int y = grid_height - 1; y >= 0; y--) {
            if (f->rows[y] != 0) {
                const row_bits row = f->rows[y];
                f->rows[y] = 0;
                f->rows[target--] = row;
            }
        }
    }
    return cleared;
}

} // namespace solve
