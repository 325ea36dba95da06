// The compact playfield and the breadth-first search of placements.
#include "solve/placements.h"

#include <algorithm>
#include <bit>

namespace solve {

// ---------------------------------------------------------------- the compact playfield

int field::cell_count() const
{
    int count = 0;
    for (const row_bits row : rows) {
        count += std::popcount(row);
    }
    return count;
}

int field::filled_row_count() const
{
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](row_bits row) { return row != 0; }));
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

// ---------------------------------------------------------------- blocks

namespace {

using matrix = std::array<int32_t, block_cell_count>;

// The rules' clockwise turn of the top-left width x width square.
matrix turned_clockwise(const matrix& m, int32_t width)
{
    matrix out = m;
    for (int32_t r = 0; r < width; r++) {
        for (int32_t c = 0; c < width; c++) {
            out[r * max_block_width + c] = m[(width - 1 - c) * max_block_width + r];
        }
    }
    return out;
}

std::array<row_bits, max_block_width> rows_of(const int32_t* cells)
{
    std::array<row_bits, max_block_width> rows{};
    for (int32_t r = 0; r < max_block_width; r++) {
        for (int32_t c = 0; c < max_block_width; c++) {
            if (cells[r * max_block_width + c] != 0) {
                rows[r] |= static_cast<row_bits>(1u << c);
            }
        }
    }
    return rows;
}

using shape_table = std::array<std::array<std::array<row_bits, max_block_width>, 4>, block_type_total>;

shape_table make_shape_table()
{
    shape_table table{};
    for (int type = 0; type < block_type_total; type++) {
        matrix m{};
        std::copy_n(&block_shapes[type * block_cell_count], block_cell_count, m.begin());
        for (int turns = 0; turns < 4; turns++) {
            table[type][turns] = rows_of(m.data());
            m = turned_clockwise(m, block_types[type].width);
        }
    }
    return table;
}

} // namespace

const std::array<row_bits, max_block_width>& shape_rows(int type, int turns)
{
    static const shape_table table = make_shape_table();
    return table[type][turns];
}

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
    const auto rows = rows_of(b.cells);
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

// For every turn and row, the columns where the block fits, as bits (column x at bit x - x_low):
// walls, the floor and the space above the playfield are solid, as grid_cell has them.
void placement_generator::find_fits(const field& f, int type)
{
    constexpr uint32_t all_columns = (1u << x_span) - 1;
    for (int turns = 0; turns < 4; turns++) {
        const auto& shape = shape_rows(type, turns);
        for (int yi = 0; yi < y_span; yi++) {
            uint32_t blocked_at = 0;
            for (int r = 0; r < max_block_width; r++) {
                if (shape[r] == 0) {
                    continue;
                }
                const int y = yi + y_low + r;
                if (y < 0 || y >= grid_height) {
                    blocked_at = all_columns;
                    break;
                }
                // Solid columns of the row, column c at bit c - x_low.
                const uint32_t solid = static_cast<uint32_t>(f.rows[y]) << -x_low | ~(uint32_t{full_row} << -x_low);
                for (int c = 0; c < max_block_width; c++) {
                    if ((shape[r] >> c & 1) != 0) {
                        blocked_at |= solid >> c;
                    }
                }
            }
            fits_[turns][yi + 2] = (~blocked_at & all_columns) << 1;
        }
    }
}

const std::vector<placement>& placement_generator::generate(const field& f, const piece& start)
{
    find_fits(f, start.type);
    const bool kicks = block_types[start.type].id == 'T';
    auto node_of = [](int turns, int x, int y) { return (turns * x_span + (x - x_low)) * y_span + (y - y_low); };
    distance_.fill(-1);
    found_.clear();
    stamp_++;
    // Above the stack nothing but the walls blocks a move, alike on every row: the fewest
    // commands to anywhere lower go straight down first, and nothing is gained above that.
    int stack_top = 0;
    while (stack_top < grid_height && f.rows[stack_top] == 0) {
        stack_top++;
    }
    // Above the playfield is solid too: a T turned against it may kick down, so a T that stands
    // that high is searched from where it is.
    skipped_ = start.y < 0 && kicks ? 0 : std::max(0, stack_top - band_margin - start.y);
    const int top_y = start.y + skipped_;
    int head = 0, tail = 0;
    const int first = node_of(start.turns, start.x, top_y);
    distance_[first] = static_cast<int16_t>(skipped_);
    parent_[first] = -1;
    queue_[tail++] = static_cast<int16_t>(first);
    int node = 0;
    auto visit = [&](int turns, int x, int y, char command) {
        const int next = node_of(turns, x, y);
        if (distance_[next] >= 0) {
            return;
        }
        distance_[next] = static_cast<int16_t>(distance_[node] + 1);
        parent_[next] = static_cast<int16_t>(node);
        via_[next] = command;
        queue_[tail++] = static_cast<int16_t>(next);
    };
    // A turn, and when it is blocked, a T's kick: one column aside and one, then two rows lower.
    auto turn = [&](int turns, int x, int y, int quarter_turns, int kick_dx, char command) {
        const int t = (turns + quarter_turns) % 4;
        if (fits(t, x, y)) {
            visit(t, x, y, command);
        } else if (kicks && fits(t, x + kick_dx, y + 1)) {
            visit(t, x + kick_dx, y + 1, command);
        } else if (kicks && fits(t, x + kick_dx, y + 2)) {
            visit(t, x + kick_dx, y + 2, command);
        }
    };
    // The commands in the order S A D X Z W: among paths of equal length the first found is kept.
    while (head < tail) {
        node = queue_[head++];
        const int turns = node / (x_span * y_span), x = node / y_span % x_span + x_low, y = node % y_span + y_low;
        if (fits(turns, x, y + 1)) {
            visit(turns, x, y + 1, 'S');
        } else {
            note_lock(piece{start.type, static_cast<int8_t>(turns), static_cast<int8_t>(x), static_cast<int8_t>(y)},
                      distance_[node] + 1, node);
        }
        if (fits(turns, x - 1, y)) {
            visit(turns, x - 1, y, 'A');
        }
        if (fits(turns, x + 1, y)) {
            visit(turns, x + 1, y, 'D');
        }
        turn(turns, x, y, 1, -1, 'X');
        turn(turns, x, y, 3, 1, 'Z');
        if (y > top_y && fits(turns, x, y - 1)) {
            visit(turns, x, y - 1, 'W');
        }
    }
    visited_total_ += tail;
    std::sort(found_.begin(), found_.end(), [](const placement& a, const placement& b) {
        return a.commands != b.commands ? a.commands < b.commands : a.locked.key() < b.locked.key();
    });
    return found_;
}

// Positions come out in order of commands, so the first lock of a set of cells is its fewest.
void placement_generator::note_lock(const piece& at, int32_t commands, int node)
{
    const cells locked = cells_of(at);
    const uint64_t key = locked.key();
    size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 55) & (seen_.size() - 1);
    while (seen_[slot].stamp == stamp_) {
        if (seen_[slot].key == key) {
            return;
        }
        slot = (slot + 1) & (seen_.size() - 1);
    }
    seen_[slot] = {stamp_, key};
    found_.push_back({locked, commands, node});
}

std::string placement_generator::commands_to(const placement& p) const
{
    std::string commands = "S";
    for (int node = p.end; parent_[node] >= 0; node = parent_[node]) {
        commands.push_back(via_[node]);
    }
    commands.append(static_cast<size_t>(skipped_), 'S');
    std::reverse(commands.begin(), commands.end());
    return commands;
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
