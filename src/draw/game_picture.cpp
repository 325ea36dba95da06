// The picture of one game frame, as the game loop draws it.
#include "draw/draw.h"

void draw_game_picture()
{
    build_display_grid();
    draw_grid();
    draw_target_outline();
    polygon_fill_step();
    draw_walls();
    draw_hud();
    draw_move_caption();
}
