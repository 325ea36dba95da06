// The drawing code's state as it is when the program starts.
#include "draw/draw.h"

void reset_drawing_state()
{
    screen_width = window_screen_width;
    screen_height = window_screen_height;
    block_size = 0;
    grid_offset_x = 0;
    border_size = 0;
    draw_grid = draw_grid_filled;
    draw_hud = draw_status_panel;
    font = main_font = morvat_font{};
    morvat_palette_length = 0;
    morvat_palette_index = 0;
    title_color_index = 0;
    text_x = 0;
    elapsed_seconds = 0;
    polygon = polygon_shape{};
}
