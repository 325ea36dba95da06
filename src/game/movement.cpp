// Commands on the active block: moves in four directions, turns with the T kick, hold.
// A command is recorded by block_collides at the test that finds a free position.
#include "game/game.h"

#include <cstdio>

namespace {

// ---------------------------------------------------------------- the turn of the row masks

// A turn moves each matrix row of the turned square to a column of the result. The table has,
// for every width, direction, row and pattern of that row's cells, the bits they turn into, made
// by turn_square_cells itself; the turned mask is then four lookups instead of sixteen cells.
constexpr int32_t turnable_widths = max_block_width + 1; // 0 to 4; a width of 0 turns nothing
constexpr int32_t row_patterns = matrix_row_bits + 1;

struct turned_rows_table {
    uint64_t bits[2][turnable_widths][max_block_width][row_patterns] = {};
    uint64_t square[turnable_widths] = {}; // the bits of the top-left width x width square

    constexpr turned_rows_table()
    {
        for (int32_t w = 0; w < turnable_widths; w++) {
            int32_t full[block_cell_count] = {};
            for (int32_t i = 0; i < block_cell_count; i++) {
                full[i] = i / max_block_width < w && i % max_block_width < w;
            }
            square[w] = rows_of_cells(full);
            for (int32_t clockwise = 0; clockwise < 2; clockwise++) {
                for (int32_t r = 0; r < w; r++) {
                    for (int32_t pattern = 0; pattern < row_patterns; pattern++) {
                        int32_t from[block_cell_count] = {};
                        int32_t to[block_cell_count] = {};
                        for (int32_t c = 0; c < w; c++) {
                            from[r * max_block_width + c] = pattern >> c & 1;
                        }
                        turn_square_cells(from, to, w, clockwise != 0);
                        bits[clockwise][w][r][pattern] = rows_of_cells(to);
                    }
                }
            }
        }
    }
};

constexpr turned_rows_table turned_rows;

// main_block_rows as turn_square_cells turns the cells: the square turned, the rest kept.
template <int32_t width>
uint64_t turned_rows_of_width(uint64_t rows, bool clockwise)
{
    const auto& by_row = turned_rows.bits[clockwise][width];
    uint64_t turned = rows & ~turned_rows.square[width];
    for (int32_t r = 0; r < width; r++) {
        turned |= by_row[r][static_cast<uint32_t>(rows >> (r * mask_lane_bits)) & ((1u << width) - 1)];
    }
    return turned;
}

// The turn from temp_block into main_block, cells and mask, with each block type's width a
// constant so that it compiles to straight moves and lookups.
template <int32_t width>
void turn_main_block_of_width(bool clockwise)
{
    if (clockwise) {
        turn_square_cells(temp_block.cells, main_block.cells, width, true);
    } else {
        turn_square_cells(temp_block.cells, main_block.cells, width, false);
    }
    main_block_rows = turned_rows_of_width<width>(main_block_rows, clockwise);
}

void turn_main_block(bool clockwise)
{
    switch (main_block.width) {
    case 2:
        turn_main_block_of_width<2>(clockwise);
        break;
    case 3:
        turn_main_block_of_width<3>(clockwise);
        break;
    case 4:
        turn_main_block_of_width<4>(clockwise);
        break;
    default: // no block has another width; the turned cells say what the mask is
        turn_square_cells(temp_block.cells, main_block.cells, main_block.width, clockwise);
        main_block_rows = rows_of_cells(main_block.cells);
        break;
    }
}

// ---------------------------------------------------------------- commands

// block_collides for the commands, which have checked the masks as they began.
int32_t collides_and_records()
{
    if (main_block_blocked_at(main_block.x, main_block.y) != 0) {
        return 1;
    }
    record_move(move_id);
    return 0;
}

// temp_block = main_block, the backup before every trial move and turn; when the two differ
// only in their place, the place is all there is to copy.
void back_up_main_block()
{
    if (temp_block_differs_only_in_place) {
        temp_block.x = main_block.x;
        temp_block.y = main_block.y;
    } else {
        temp_block = main_block;
        temp_block_differs_only_in_place = 1;
    }
}

// Shifts the block when the place it goes to is free, and records the command; a blocked
// shift leaves it where it is, as putting back the backup would. Returns the collision test's
// result: 1 when blocked.
int32_t shift_unless_blocked(int32_t dx, int32_t dy)
{
    back_up_main_block();
    if (main_block_blocked_at(main_block.x + dx, main_block.y + dy) != 0) {
        return 1;
    }
    main_block.x = main_block.x + dx;
    main_block.y = main_block.y + dy;
    record_move(move_id);
    return 0;
}

void shift_sideways_or_up(int32_t dx, int32_t dy)
{
    last_move_fail = shift_unless_blocked(dx, dy);
    if (!last_move_fail) {
        last_move_spin = 0;
    }
}

void turn(bool clockwise)
{
    back_up_main_block();
    const uint64_t rows_before = main_block_rows;
    turn_main_block(clockwise);
    temp_block_differs_only_in_place = 0; // the cells differ now
    last_move_fail = collides_and_records();
    if (last_move_fail) {
        if (clockwise) {
            kick_after_rotate_right();
        } else {
            kick_after_rotate_left();
        }
    }
    if (last_move_fail) {
        main_block = temp_block;
        main_block_rows = rows_before;
    } else {
        last_move_spin = 1;
    }
    temp_block_differs_only_in_place = last_move_fail; // undone, the two are the same
}

// Only the T gets a kick: one column aside and one row lower, then two rows lower.
void kick(int32_t dx)
{
    if (main_block.id != 'T') {
        if (rules_messages) {
            std::fprintf(rules_stream(), "Block is not T. No action will be taken.");
        }
        return;
    }
    const int32_t x0 = main_block.x;
    const int32_t y0 = main_block.y;
    main_block.x = x0 + dx;
    main_block.y = y0 + 1;
    last_move_fail = collides_and_records();
    if (last_move_fail) {
        main_block.x = x0 + dx;
        main_block.y = y0 + 2;
        last_move_fail = collides_and_records();
    }
}

// A move down that is blocked locks the block, and the S is recorded after the next block has
// spawned. Apart, so that the far more frequent move that succeeds needs no stack frame.
[[gnu::noinline]] void lock_and_record()
{
    lock_block();
    record_move(move_id);
}

} // namespace

void move_down()
{
    CHECK_FAST_FORM("move_down");
    const int32_t blocked = shift_unless_blocked(0, 1);
    last_move_fail = 0; // whatever the test said
    if (blocked != 0) {
        lock_and_record();
    }
}

void move_up()
{
    CHECK_FAST_FORM("move_up");
    shift_sideways_or_up(0, -1);
}
void move_right()
{
    CHECK_FAST_FORM("move_right");
    shift_sideways_or_up(1, 0);
}
void move_left()
{
    CHECK_FAST_FORM("move_left");
    shift_sideways_or_up(-1, 0);
}

void rotate_right()
{
    CHECK_FAST_FORM("rotate_right");
    turn(true);
}
void rotate_left()
{
    CHECK_FAST_FORM("rotate_left");
    turn(false);
}

void kick_after_rotate_right()
{
    CHECK_FAST_FORM("kick_after_rotate_right");
    kick(-1);
}
void kick_after_rotate_left()
{
    CHECK_FAST_FORM("kick_after_rotate_left");
    kick(1);
}

void hold_current_block()
{
    CHECK_FAST_FORM("hold_current_block");
    if (hold_used == 0) {
        hold_block = main_block;
        next_block_type();
        spawn_block();
        hold_used = 1;
    } else {
        temp_block = hold_block;
        hold_block = main_block;
        main_block = temp_block;
        main_block.x = main_block.spawn_x;
        main_block.y = main_block.spawn_y;
        main_block_rows = rows_of_cells(main_block.cells);
        temp_block_differs_only_in_place = 1; // the block taken back, before it went to its spawn place
    }
    record_move(move_id);
}
