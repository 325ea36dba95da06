// Where a block can lock, and the fewest commands that lock it there.
//
// A compact playfield (one word per row, a bit per column) and a breadth-first search over the
// rules' own moves: up, down, left, right and both turns, with the T block's kick. Every
// position the block can stand at is visited once, at its fewest commands; a move down that is
// blocked locks, and the cells it locks are a placement. Two positions that lock the same cells
// (an O turned, an I or S upside down one row higher) are one placement, kept at its fewest
// commands.
//
// Headless: it links the rules alone, and reads them only to convert (field_of_grid,
// piece_of_block).
#pragma once

#include "game/game.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Counting cells is a popcount; the CPUs that have the instruction get a copy of the counting
// functions that uses it, chosen when the program is loaded. GCC only: clang 14 names the chosen
// copy apart from the plain function, so a call from another file would find no definition.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__)
#define MORVAT_COUNTS_CELLS __attribute__((target_clones("popcnt", "default")))
#else
#define MORVAT_COUNTS_CELLS
#endif

namespace solve {

// ---------------------------------------------------------------- the compact playfield

using row_bits = uint16_t;                            // bit x for column x
constexpr row_bits full_row = (1u << grid_width) - 1; // every column filled

struct field {
    std::array<row_bits, grid_height> rows{}; // [y], top row first

    bool operator==(const field&) const = default;
    int cell_count() const;
    int filled_row_count() const; // rows with at least one cell
    bool empty() const;
};

field field_of_grid(); // the rules' playfield as it stands

// The rules' playfield as text, a line a row, top first: each cell the letter of the block
// locked there, or '.' (morvat-replay prints its rows so, and build reads its targets so).
std::string picture_of_playfield();
char letter_of_color(int32_t color); // '.' for an empty cell, '?' for no block's colour
int type_of_color(int32_t color);    // the block type of a cell's colour, -1 for none

// ---------------------------------------------------------------- blocks

// A block as the search sees it: its type, how many clockwise turns its matrix is away from
// the spawned one, and where the matrix stands.
struct piece {
    int8_t type = 0;  // index into block_types
    int8_t turns = 0; // 0..3
    int8_t x = 0;
    int8_t y = 0;

    bool operator==(const piece&) const = default;
};

// A type after some clockwise turns, made by the rules' own turn of its matrix.
struct shape {
    std::array<row_bits, max_block_width> rows{}; // the occupied columns of each matrix row
    std::array<std::array<int8_t, 2>, 4> cells{}; // (matrix row, matrix column) of each cell
    int8_t top_row = 0;                           // the first matrix row with a cell
    int8_t bottom_row = 0;                        // the last one
    int8_t left_column = 0;                       // the first matrix column with a cell
    // The fewest turns that give the same cells, moved: a block locks the same cells in both
    // where its first cell is the same.
    int8_t same_as = 0;
};

using shape_table = std::array<std::array<shape, 4>, block_type_total>;
extern const shape_table block_shapes_turned; // [type][turns]

inline const shape& shape_of(int type, int turns)
{
    return block_shapes_turned[type][turns];
}
inline const std::array<row_bits, max_block_width>& shape_rows(int type, int turns)
{
    return block_shapes_turned[type][turns].rows;
}

piece spawned_piece(int type);        // where spawn_block puts a block of the type
piece piece_of_block(const block& b); // the rules' block; turns found by its cells

// ---------------------------------------------------------------- placements

// The cells a lock fills: the playfield rows top..top+3 as bits.
struct cells {
    int8_t top = 0;
    std::array<row_bits, max_block_width> rows{};

    bool operator==(const cells&) const = default;
    uint64_t key() const; // one number per distinct set of cells
};

cells cells_of(const piece& p);            // the cells of a piece standing at its place
bool fits(const field& f, const piece& p); // every cell inside the playfield and free

struct placement {
    cells locked;
    piece at;         // where the block stands when the move down locks it
    int32_t commands; // the fewest commands that lock it, the locking S included
    int32_t end;      // the search node the lock starts from, for commands_to
};

// Which of the rules' moves a placement search takes.
enum class move_set {
    every, // W A S D X Z, with the T block's kick
    no_up, // the same without W, for players who practise without it
    // What a player does without looking: turns that are free in place and moves aside on the
    // starting row, then straight down; no W, no kick. Every lock is kept, in the order found,
    // also when another one locks the same cells.
    turn_slide_drop,
};

// Every placement of `start` on `f` with all its cells on row `lowest_top` or lower (a search
// wants no other: the others are not even made): by commands, in the order found, as if every
// placement were made and those above taken out. `start` need not be free: a block spawned onto
// the stack may still move to free places, or lock where it stands. The placements and their
// paths stay valid until the next call on the same generator.
constexpr int every_row = -max_block_width;
class placement_generator {
public:
    const std::vector<placement>& generate(const field& f, const piece& start, move_set moves = move_set::every,
                                           int lowest_top = every_row);
    // The commands to one of the last call's placements: moves and turns, then the locking S.
    std::string commands_to(const placement& p) const;
    // Where the block stands after each of those commands: the lock's S leaves it where it is.
    std::vector<piece> pieces_to(const placement& p) const;
    int64_t positions_visited() const { return visited_total_; }

private:
    // Positions, the search's nodes: x from x_low, y from y_low, a bit of a word per x and a word
    // per turn and row. A node's number is its bit's: turns << 10 | (y - y_low) << 5 | (x - x_low),
    // so that the node one column right is the next number, and one row down 32 more.
    static constexpr int x_low = -4, y_low = -4, row_count = 32;
    static constexpr int deepest_row = grid_height + 1; // the lowest row a fit is asked for
    static constexpr int node_count = 4 * row_count * 32;
    static constexpr int row_step = 32;
    static int node_of(int turns, int x, int y) { return (turns * row_count + (y - y_low)) << 5 | (x - x_low); }
    static bool has(const std::array<uint32_t, 4 * row_count>& bits, int node)
    {
        return (bits[static_cast<size_t>(node >> 5)] >> (node & 31) & 1) != 0;
    }

    void find_fits(const field& f, int type, int from_y);
    template <move_set moves>
    void search(int type, int top_y, int start_node, int lowest_top);
    void note_lock(const piece& at, int32_t commands, int node, bool merge, int lowest_top);

    std::array<uint32_t, 4 * row_count> fits_{}; // by node: the positions where the block fits
    std::array<uint32_t, 4 * row_count> open_{}; // those not reached yet
    // The cells locked so far, this call: [same_as][first cell's row - y_low], bit column - x_low.
    std::array<std::array<uint32_t, row_count>, 4> locked_{};

    int skipped_ = 0; // moves down made before the search, straight from the start

    std::array<int16_t, node_count> parent_{};
    std::array<char, node_count> via_{}; // the command that reached the node
    std::array<int16_t, node_count> queue_{};
    std::vector<placement> found_;
    int64_t visited_total_ = 0;
};

// The fewest commands that lock `start` on `f` into exactly `target`; -1 when no sequence does.
int32_t fewest_commands(const field& f, const piece& start, const cells& target);

// Those commands themselves, and where the block stands after each; no commands when no
// sequence locks it there. The first found of the fewest, as the solver's answers have it.
struct way {
    std::string commands;
    std::vector<piece> pieces; // [i]: the block after commands[i]
};
way fewest_way(const field& f, const piece& start, const cells& target);

// ---------------------------------------------------------------- locking

// What a lock does to the playfield: stamp, clear full rows, and when any row has been cleared
// since the start (`compacting`, set here by a clear) move the non-empty rows down over the
// empty ones. Returns the rows cleared.
int lock_cells(field* f, const cells& c, bool* compacting);

} // namespace solve
