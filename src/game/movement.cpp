// Commands on the active block: moves in four directions, turns with the T kick, hold.
// A command is recorded by block_collides at the test that finds a free position.
#include "game/game.h"

#include <cstdio>

namespace {

// Shifts the block; on a blocked position puts it back. Returns 1 when it moved.
int32_t try_shift(int32_t dx, int32_t dy)
{
    temp_block = main_block;
    main_block.x = main_block.x + dx;
    main_block.y = main_block.y + dy;
    last_move_fail = block_collides();
    if (last_move_fail) {
        main_block = temp_block;
        return 0;
    }
    return 1;
}

void shift_sideways_or_up(int32_t dx, int32_t dy)
{
    if (try_shift(dx, dy)) {
        last_move_spin = 0;
    }
}

void turn(bool clockwise)
{
    temp_block = main_block;
    turn_square_cells(temp_block.cells, main_block.cells, main_block.width, clockwise);
    last_move_fail = block_collides();
    if (last_move_fail) {
        if (clockwise) {
            kick_after_rotate_right();
        } else {
            kick_after_rotate_left();
        }
    }
    if (last_move_fail) {
        main_block = temp_block;
    } else {
        last_move_spin = 1;
    }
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
    last_move_fail = block_collides();
    if (last_move_fail) {
        main_block.x = x0 + dx;
        main_block.y = y0 + 2;
        last_move_fail = block_collides();
    }
}

} // namespace

void turn_square_cells(const int32_t* from, int32_t* to, int32_t width, bool clockwise)
{
    const int32_t w = width;
    for (int32_t r = 0; r < w; r++) {
        for (int32_t c = 0; c < w; c++) {
            const int32_t source = clockwise ? (w - 1 - c) * max_block_width + r : c * max_block_width + (w - 1 - r);
            to[r * max_block_width + c] = from[source];
        }
    }
}

void move_down()
{
    if (!try_shift(0, 1)) {
        lock_block();
        record_move(move_id);
    }
    last_move_fail = 0;
}

void move_up()
{
    shift_sideways_or_up(0, -1);
}
void move_right()
{
    shift_sideways_or_up(1, 0);
}
void move_left()
{
    shift_sideways_or_up(-1, 0);
}

void rotate_right()
{
    turn(true);
}
void rotate_left()
{
    turn(false);
}

void kick_after_rotate_right()
{
    kick(-1);
}
void kick_after_rotate_left()
{
    kick(1);
}

void hold_current_block()
{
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
    }
    record_move(move_id);
}
