// The game's rules and state: the playfield, the blocks, the counters, the move log,
// movement, rotation and hold, locking and scoring, and the ten save slots.
// Plain globals and small operations; nothing here draws, reads a clock or allocates
// (except the move log's overflow pages, see move_log.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------- playfield and blocks

constexpr int32_t grid_width = 10;      // columns of the playfield
constexpr int32_t grid_height = 20;     // rows of the playfield
constexpr int32_t max_block_width = 4;  // side of every block's cell matrix, and its row stride
constexpr int32_t grid_capacity = 4096; // cells in `grid`; the playfield uses the first 200
constexpr int32_t block_cell_count = max_block_width * max_block_width;
constexpr int32_t block_type_total = 7; // I, T, Z, J, O, L, S
constexpr int32_t empty_color = 0;      // value of an empty cell; every block colour differs

struct block {
    int32_t cells[block_cell_count]; // 4 x 4 matrix, row-major; non-zero = occupied
    int32_t color;                   // 0xRRGGBB
    int32_t spawn_x;                 // column where it was spawned; hold returns it there
    int32_t spawn_y;                 // row where it was spawned (always 0)
    int32_t x;                       // column of matrix column 0
    int32_t y;                       // row of matrix row 0
    int32_t width;                   // side of the top-left square that rotations turn
    int32_t id;                      // letter of the type: 'I', 'T', 'Z', 'J', 'O', 'L', 'S'

    bool operator==(const block&) const = default;
};

// One row of the block type table: what spawn_block gives a block of that type.
struct block_type_info {
    int32_t id;
    int32_t color;
    int32_t width;
};

extern const block_type_info block_types[block_type_total];
extern const int32_t block_shapes[block_type_total * block_cell_count];

extern block main_block; // the active block
extern block hold_block; // the held block; meaningful only while hold_used is 1
extern block temp_block; // backup before every trial move, and the exchange space of hold

using playfield_cells = int32_t[grid_capacity];
extern playfield_cells grid; // cell (x, y) is grid[x + y * grid_width]; 0 empty, else a colour

extern int32_t block_type;       // type index (0..6) that spawn_block makes
extern int32_t block_type_count; // types in the cycle: 7, or 1 in the single-type modes

extern int32_t score;               // points scored
extern int32_t lines_cleared;       // rows cleared by the most recent lock
extern int32_t lines_cleared_last;  // rows cleared by the last lock that cleared any; never reset
extern int32_t lines_cleared_total; // rows cleared since the start
extern int32_t combo;               // consecutive locks that cleared at least one row
extern int32_t back_to_back;        // consecutive bonus clears (spin or four rows)
extern int32_t hold_used;           // 1 once hold_block holds a block
extern int32_t last_move_spin;      // 1 when the last successful W/A/D/X/Z was a rotation
extern int32_t last_move_fail;      // result of the last collision test of a move: 1 blocked
extern int32_t save_index;          // selected save slot, 0..9
extern int32_t blocks_locked;       // blocks locked since the start; tools and the journal watch it

void spawn_block();
int32_t grid_cell(int32_t x, int32_t y);
// 1 when main_block overlaps the stack or leaves the playfield, else 0. Changes nothing.
int32_t block_position_blocked();
// The same test for a command in progress: a free position (0) also records move_id in the
// move log, which is how every successful move and turn reaches the log.
int32_t block_collides();
// How many rows main_block can move down before the stack or the floor stops it (its next move
// down locks it). Changes nothing.
int32_t rows_free_below();

// ---------------------------------------------------------------- the fast form

// Beside the game's state the rules keep a few facts about it in the form their hot paths want:
// a bit mask of every row of the stack and of the active block's matrix, so that a collision
// test is one AND over four rows and a lock looks only at the rows it fills; and whether
// temp_block is main_block but for its place, so that the backup before a move is two values.
// The grid, the blocks and the counters stay the game's state (snapshots, slots and the drawing
// read them); the fast form follows them through every operation of the rules. Code that
// writes grid, main_block or temp_block itself (other than main_block's x and y) calls
// rebuild_fast_form() afterwards.
//
// A row is 16 bits: column x is bit x + mask_wall_width, and the bits on either side are walls,
// always set. A block's matrix row shifted by its x + mask_wall_width then meets a wall exactly
// where a cell of it leaves the playfield.
using row_bits = uint16_t;
constexpr int32_t mask_wall_width = 3;   // wall bits left of column 0
constexpr int32_t mask_rows_outside = 4; // solid rows kept above and below the playfield
constexpr int32_t mask_row_count = mask_rows_outside + grid_height + mask_rows_outside;
constexpr int32_t mask_lane_bits = 16;                            // a block's matrix row r is bits 16 r .. 16 r + 3
constexpr uint32_t matrix_row_bits = (1u << max_block_width) - 1; // one matrix row in its lane
constexpr row_bits solid_row = 0xFFFF;                            // a full row, and every row outside the playfield
constexpr row_bits empty_row_bits = static_cast<row_bits>(solid_row & ~(((1u << grid_width) - 1) << mask_wall_width));
constexpr uint32_t playfield_row_bits = (1u << grid_height) - 1; // bit y for each row y

using stack_masks = std::array<row_bits, mask_row_count>;
// The masks of an empty playfield: walls only inside it, solid rows above and below.
inline constexpr stack_masks walls_only_rows = [] {
    stack_masks rows{};
    rows.fill(solid_row);
    for (int32_t y = 0; y < grid_height; y++) {
        rows[static_cast<size_t>(y + mask_rows_outside)] = empty_row_bits;
    }
    return rows;
}();
extern stack_masks stack_rows;                   // [y + mask_rows_outside]: row y; the rows outside are solid
extern uint32_t filled_rows;                     // bit y set when row y holds at least one cell
extern uint32_t full_rows;                       // bit y set when every cell of row y is occupied
extern uint64_t main_block_rows;                 // main_block.cells: matrix row r, column c at bit 16 r + c
extern int32_t temp_block_differs_only_in_place; // 1 when temp_block is main_block but for x and y

// The mask of a block's 4 x 4 matrix in main_block_rows' layout.
constexpr uint64_t rows_of_cells(const int32_t* cells)
{
    uint64_t rows = 0;
    for (int32_t i = 0; i < block_cell_count; i++) {
        if (cells[i] != 0) {
            rows |= uint64_t{1} << (i / max_block_width * mask_lane_bits + i % max_block_width);
        }
    }
    return rows;
}

// Makes the fast form again from the game's state.
void rebuild_fast_form();
// True when the fast form says what the game's state says.
bool fast_form_matches();
// Stops the program with a message naming `where` when the fast form differs from the state.
void check_fast_form(const char* where);

// The checking builds (dev, asan, fuzz) check the fast form as every command begins, which
// catches a direct write of the state that was not followed by rebuild_fast_form().
#ifdef MORVAT_CHECK_FAST_FORM
#define CHECK_FAST_FORM(where) check_fast_form(where)
#else
#define CHECK_FAST_FORM(where) ((void)0)
#endif

// 1 when a block whose matrix is `shape` (main_block_rows' layout) at (x, y) meets a set bit
// of `rows`: a cell of the stack, or a wall. Four rows are one 64-bit load. Where the matrix
// lies wholly outside the fast range, every cell of it is outside the playfield.
inline int32_t shape_blocked_at(const stack_masks& rows, uint64_t shape, int32_t x, int32_t y)
{
    static_assert(std::endian::native == std::endian::little, "four rows are read as one little-endian word");
    const uint32_t shift = static_cast<uint32_t>(x + mask_wall_width);
    const uint32_t row = static_cast<uint32_t>(y + mask_rows_outside);
    if (shift > mask_lane_bits - max_block_width || row > mask_rows_outside + grid_height - 1) {
        return shape != 0;
    }
    uint64_t four_rows = 0;
    std::memcpy(&four_rows, &rows[row], sizeof four_rows);
    return (four_rows & (shape << shift)) != 0;
}

// main_block's matrix at (x, y) against the stack and the walls.
inline int32_t main_block_blocked_at(int32_t x, int32_t y)
{
    return shape_blocked_at(stack_rows, main_block_rows, x, y);
}

// The block options of the command line. Returns which one `argument` is and, for an
// option, sets block_type and block_type_count as the option asks.
enum class block_option { none, long_boi, t_girl };
block_option apply_block_option(const char* argument);

// ---------------------------------------------------------------- move log

// The first 16,777,216 commands live in `move_log` itself; longer games continue in
// pages of the same size taken on demand, up to move_log_limit commands in all.
constexpr int32_t move_log_size = 16777216;
constexpr int32_t move_log_page_count = 128;
constexpr int32_t move_log_limit = INT32_MAX; // move_count cannot count further

extern char move_id;                 // character of the command being carried out
extern char move_log[move_log_size]; // the recorded commands, oldest first
extern int32_t move_count;           // number of recorded commands

// Where record_move puts the character of index i while it fits in the first page:
// move_log_window[i], for i below move_log_window_end. In the game that is move_log[i]; a tool
// that lets the log forget (forget_move_log) moves the window, so that the next characters
// go to the start of move_log again at no cost to a command.
extern char* move_log_window;
extern int32_t move_log_window_end;

void record_move_beyond_first_page(char c);

inline void record_move(char c)
{
    if (move_count < move_log_window_end) {
        move_log_window[move_count] = c;
        move_count = move_count + 1;
    } else {
        record_move_beyond_first_page(c);
    }
}

// For tools that need no more than the count of what is recorded, or have written it out
// already (morvat-replay streaming its -o, the viewer): the characters below move_count are
// forgotten, and the next ones start the first page again, so that memory does not grow with
// the log. move_count goes on counting. The game never forgets.
void forget_move_log();
int32_t move_log_first_kept(); // the lowest index whose character is kept: 0 in the game

// Character `index` of the log, move_log_first_kept() <= index < move_count (0 for one forgotten).
char move_log_at(int32_t index);
// The contiguous characters from `index` (at least move_log_first_kept()) up to a page end.
int32_t move_log_run(int32_t index, const char** chars);
// Before move_count is set back to `new_count` (a load, a restored snapshot): the characters
// beyond stay, and the low-water mark below remembers the cut.
void note_move_log_rewind(int32_t new_count);
// The lowest move_count since the last call (or the start), then a new watch from the current
// count. The characters below it are unchanged since that call: the journal keeps exactly
// those and writes the rest again, even when a load and as many new commands as it dropped
// leave move_count where it was.
int32_t take_move_log_low_water();
void release_move_log_pages();
// 1 once a command that took effect could not be recorded (the log was full, or memory ran
// out) since the last release_move_log_pages: the log no longer replays the game played.
int32_t move_log_incomplete();

// ---------------------------------------------------------------- movement, rotation, hold

void move_down();
void move_up();
void move_right();
void move_left();
void rotate_right();
void rotate_left();
void kick_after_rotate_right();
void kick_after_rotate_left();
void hold_current_block();

// The quarter turn itself: the top-left width x width square of `from`'s cells, turned
// clockwise or counter-clockwise, is written into `to`; cells outside the square are left as
// they are. The turns above make it from temp_block into main_block; tools that need a block's
// four orientations make them with it too.
constexpr void turn_square_cells(const int32_t* from, int32_t* to, int32_t width, bool clockwise)
{
    const int32_t w = width;
    for (int32_t r = 0; r < w; r++) {
        for (int32_t c = 0; c < w; c++) {
            const int32_t source = clockwise ? (w - 1 - c) * max_block_width + r : c * max_block_width + (w - 1 - r);
            to[r * max_block_width + c] = from[source];
        }
    }
}

// ---------------------------------------------------------------- locking and scoring

void lock_block();
void clear_full_rows();
void add_score();
void compact_rows();
void next_block_type();

// ---------------------------------------------------------------- save slots

constexpr int32_t save_slot_count = 10;

// What a slot holds: the game without the move log's characters, the counters of the last
// lock, the scratch values and the selected slot. Save and load are made from this list.
#define SAVED_VARIABLES(X)          \
    X(playfield_cells, grid)        \
    X(block, main_block)            \
    X(block, hold_block)            \
    X(int32_t, block_type)          \
    X(int32_t, move_count)          \
    X(int32_t, hold_used)           \
    X(int32_t, score)               \
    X(int32_t, lines_cleared_total) \
    X(int32_t, back_to_back)        \
    X(int32_t, combo)

#define MORVAT_DECLARE_FIELD(type, name, ...) type name;

struct save_slot {
    int32_t saved; // 1 once something was saved here
    SAVED_VARIABLES(MORVAT_DECLARE_FIELD)
};

extern save_slot save_slots[save_slot_count];

void save_game_state();
void load_game_state();

// ---------------------------------------------------------------- whole state

// Every variable the rules change, once, with its value at program start: the whole-state
// record, its take and restore, reset_game_state and the comparison of two games are all
// made from this list. The move log's characters and the save slots are kept apart.
#define GAME_STATE_VARIABLES(X)                    \
    X(playfield_cells, grid, 0)                    \
    X(block, main_block, block{})                  \
    X(block, hold_block, block{})                  \
    X(block, temp_block, block{})                  \
    X(int32_t, block_type, 0)                      \
    X(int32_t, block_type_count, block_type_total) \
    X(int32_t, score, 0)                           \
    X(int32_t, lines_cleared, 0)                   \
    X(int32_t, lines_cleared_last, 0)              \
    X(int32_t, lines_cleared_total, 0)             \
    X(int32_t, combo, 0)                           \
    X(int32_t, back_to_back, 0)                    \
    X(int32_t, hold_used, 0)                       \
    X(int32_t, last_move_spin, 0)                  \
    X(int32_t, last_move_fail, 0)                  \
    X(int32_t, save_index, 0)                      \
    X(int32_t, blocks_locked, 0)                   \
    X(int32_t, move_count, 0)                      \
    X(char, move_id, 0)

// The whole game but the move log's characters and the save slots, so that a tool can try
// commands and take them back, and a check can compare two games.
struct game_snapshot {
    GAME_STATE_VARIABLES(MORVAT_DECLARE_FIELD)
};

game_snapshot take_game_snapshot();
void restore_game_snapshot(const game_snapshot& snapshot);

// Copies one state variable, whole arrays included.
template <class T>
void copy_state_value(T& to, const T& from)
{
    to = from;
}
template <class T, std::size_t N>
void copy_state_value(T (&to)[N], const T (&from)[N])
{
    std::copy(from, from + N, to);
}

template <class T>
bool same_state_value(const T& a, const T& b)
{
    return a == b;
}
template <class T, std::size_t N>
bool same_state_value(const T (&a)[N], const T (&b)[N])
{
    return std::equal(a, a + N, b);
}

// Calls visit(name, equal) for every variable of two snapshots, in the list's order.
template <class F>
void compare_game_snapshots(const game_snapshot& a, const game_snapshot& b, F&& visit)
{
#define MORVAT_COMPARE_FIELD(type, name, start) visit(#name, same_state_value(a.name, b.name));
    GAME_STATE_VARIABLES(MORVAT_COMPARE_FIELD)
#undef MORVAT_COMPARE_FIELD
}

inline bool same_game_state(const game_snapshot& a, const game_snapshot& b)
{
    bool same = true;
    compare_game_snapshots(a, b, [&](const char*, bool equal) { same = same && equal; });
    return same;
}

// The few messages the rules print ("Block is not T...", the save slot lines) go to stdout
// while this is 1. The headless replay checker turns them off.
extern int32_t rules_messages;
// Where the rules print: stdout while this is nullptr, as in the game. Tools that keep stdout
// for their own report point it at stderr. The move log's "full" notice is printed whatever
// rules_messages says, since a log that drops commands no longer replays its game.
extern std::FILE* rules_output;
std::FILE* rules_stream(); // rules_output, or stdout

// Puts every rules variable back to its value at program start (empty grid, no block,
// counters 0, empty move log and slots, block_type 0 and block_type_count 7).
void reset_game_state();
