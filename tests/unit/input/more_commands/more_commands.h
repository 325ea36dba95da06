// Two commands more than the game has, for a build of the game that shows a command is a row of
// the list and its operation (input/commands.h), nothing else: this header comes before every
// file of that build (-include), so that its rows join the list everywhere at once.
#pragma once

#include "game/game.h"

// A move of the move log: a clockwise turn whose T kick goes right, where the game's own goes
// left (movement.cpp's turn and kick, with the other column).
// It writes the blocks itself, so it makes the rules' fast form again after each write (game.h).
inline void turn_kicking_right()
{
    temp_block = main_block;
    turn_square_cells(temp_block.cells, main_block.cells, main_block.width, true);
    rebuild_fast_form();
    last_move_fail = block_collides();
    for (int32_t rows = 1; last_move_fail && main_block.id == 'T' && rows <= 2; rows++) {
        main_block.x = temp_block.x + 1;
        main_block.y = temp_block.y + rows;
        last_move_fail = block_collides();
    }
    if (last_move_fail) {
        main_block = temp_block;
        rebuild_fast_form();
    } else {
        last_move_spin = 1;
    }
}

// A key of the controls' own, with no character: it never enters the log.
inline int32_t chimes_rung = 0;
inline void ring_chime()
{
    chimes_rung++;
}

// clang-format off
#define MORE_GAME_COMMANDS(X)                                                                                     \
    X(turn_kicking_right, 'V', "turn-kicking-right", "V/Kick Right", turn_kicking_right, carry_out_logged_command, \
      turn_by(1, 1, 2), never, "V, pad:misc1", more, 31, "\u21bb\u2192", "Turn clockwise, kicking right", "")      \
    X(chime, 0, "chime", "", nullptr, ring_chime, no_move, never,                                                 \
      "N", more, 32, "Chime", "Ring the chime", "chimes")
// clang-format on
