// The picture of one game frame, as the game loop draws it.
#include "draw/draw.h"

#include <algorithm>

namespace {

// Paints one frame in layers through the shared renderer, later layers covering earlier ones. Both
// entry points fill display_grid first, because the grid styles and target outlines read it, and
// both end with the same closing steps. One shows the stack with the active block stamped in; the
// other shows a given stack and paints a separate block over the outlines.
void draw_the_rest()
{
    polygon_fill_step();
    draw_walls();
    draw_hud();
    draw_move_caption();
}

void set_colour(int32_t colour)
{
    SDL_SetRenderDrawColor(renderer, (colour >> 16) & 255, (colour >> 8) & 255, colour & 255, 255);
}

// Half the block's colour inside, its own colour for a frame of a tenth of a cell around.
void draw_ghost_block(const block& ghost)
{
    // The shift halves all three channels at once, and the mask drops the bit each one passes to
    // its lower neighbour: 0xFF8000 becomes 0x7F4000.
    const int32_t half = (ghost.color >> 1) & 0x7F7F7F;
    // A 36-pixel cell gets a 3-pixel frame; the minimum of 2 takes effect below 20 pixels.
    const int32_t edge = std::max(2, block_size / 10);
    for (int32_t r = 0; r < max_block_width; r++) {
        for (int32_t c = 0; c < max_block_width; c++) {
            const int32_t x = ghost.x + c;
            const int32_t y = ghost.y + r;
            if (ghost.cells[r * max_block_width + c] == 0 || x < 0 || x >= grid_width || y < 0 || y >= grid_height) {
                continue;
            }
            const SDL_Rect cell{grid_offset_x + x * block_size, y * block_size, block_size, block_size};
            set_colour(ghost.color);
            SDL_RenderFillRect(renderer, &cell);
            const SDL_Rect inside{cell.x + edge, cell.y + edge, cell.w - 2 * edge, cell.h - 2 * edge};
            set_colour(half);
            SDL_RenderFillRect(renderer, &inside);
        }
    }
}

} // namespace

void draw_game_picture()
{
    build_display_grid();
    draw_grid();
    draw_target_outline();
    draw_the_rest();
}

void draw_game_picture_showing(const int32_t* stack, const block& ghost)
{
    // The copy covers only the playfield's cells, so the fill clears what an earlier frame left
    // beyond them.
    std::fill(display_grid, display_grid + grid_capacity, empty_color);
    std::copy(stack, stack + grid_width * grid_height, display_grid);
    draw_grid();
    draw_target_outline();
    draw_ghost_block(ghost);
    draw_the_rest();
}
