// The drawing code's state: its resources as the game loads them, where its messages go, and
// everything as it is when the program starts.
#include "draw/draw.h"

#include <algorithm>
#include <cstdarg>
#include <iterator>

int32_t drawing_messages = 1;
std::FILE* drawing_output;

void drawing_message(const char* format, ...)
{
    if (!drawing_messages) {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(drawing_output != nullptr ? drawing_output : stdout, format, arguments);
    va_end(arguments);
}

void load_drawing_resources(const char* font_path)
{
    main_font = load_font(font_path);
    font = main_font;
    make_rainbow_palette(game_rainbow_steps);
}

void reset_drawing_state()
{
    screen_width = window_screen_width;
    screen_height = window_screen_height;
    block_size = 0;
    grid_offset_x = 0;
    border_size = 0;
    draw_grid = draw_grid_filled;
    std::fill(std::begin(target_outline), std::end(target_outline), 0);
    draw_hud = draw_status_panel;
    font = main_font = morvat_font{};
    morvat_palette_length = 0;
    morvat_palette_index = 0;
    title_color_index = 0;
    text_x = 0;
    elapsed_seconds = 0;
    polygon = polygon_shape{};
    drawing_messages = 1;
    drawing_output = nullptr;
}
