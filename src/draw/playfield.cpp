// The playfield: 10 x 20 cells with the stack and the active block, and the grey walls.
#include "draw/draw.h"
#include "game/game.h"

#include <cstdio>
#include <cstring>

int32_t block_size;
int32_t grid_offset_x;
int32_t border_size;
int32_t display_grid[4096];
draw_style draw_grid = draw_grid_filled;

void compute_playfield_layout()
{
    block_size = screen_height / grid_height;
    grid_offset_x = (screen_width - 10 * block_size) / 2;
    border_size = block_size;
}

// A block spawned or taken out of hold onto the stack overlaps it: the stack keeps its
// colour there and the rest of that matrix row is left unstamped.
void build_display_grid()
{
    std::memcpy(display_grid, grid, sizeof display_grid);
    for (int32_t r = 0; r < max_block_width; r++) {
        for (int32_t c = 0; c < max_block_width; c++) {
            if (main_block.cells[r * max_block_width + c] == 0) {
                continue;
            }
            int32_t& target = display_grid[(main_block.x + c) + (main_block.y + r) * grid_width];
            if (target != 0) {
                drawing_message("Error: Block in Way\n");
                break;
            }
            target = main_block.color;
        }
    }
}

namespace {

void set_draw_color(int32_t v)
{
    SDL_SetRenderDrawColor(renderer, (v >> 16) & 255, (v >> 8) & 255, v & 255, 255);
}

} // namespace

void draw_grid_filled()
{
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x < grid_width; x++) {
            set_draw_color(display_grid[x + y * grid_width]);
            const SDL_Rect cell{grid_offset_x + x * block_size, y * block_size, block_size, block_size};
            SDL_RenderFillRect(renderer, &cell);
        }
    }
}

// Outlines start one pixel in, so neighbouring outlines never touch.
void draw_grid_outlined()
{
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x < grid_width; x++) {
            set_draw_color(display_grid[x + y * grid_width]);
            const SDL_Rect cell{grid_offset_x + x * block_size + 1, y * block_size + 1, block_size - 1, block_size - 1};
            SDL_RenderDrawRect(renderer, &cell);
        }
    }
}

int32_t target_outline[grid_width * grid_height];

namespace {

int32_t outline_color(char letter)
{
    if (letter == '#') {
        return 0xC0C0C0;
    }
    if (letter == '+') {
        return 0x505050;
    }
    for (const block_type_info& type : block_types) {
        if (type.id == letter) {
            return type.color;
        }
    }
    return 0;
}

} // namespace

void outline_target(const char* letters)
{
    for (int32_t cell = 0; cell < grid_width * grid_height; cell++) {
        target_outline[cell] = outline_color(letters[cell]);
    }
}

// Two pixels thick, and inside the outlined style's own squares, so that a target's cell is
// never taken for a locked one in either style.
void draw_target_outline()
{
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x < grid_width; x++) {
            const int32_t color = target_outline[x + y * grid_width];
            if (color == 0 || display_grid[x + y * grid_width] != 0) {
                continue;
            }
            set_draw_color(color);
            for (int32_t inset = 3; inset <= 4; inset++) {
                const SDL_Rect cell{grid_offset_x + x * block_size + inset, y * block_size + inset,
                                    block_size - 2 * inset, block_size - 2 * inset};
                SDL_RenderDrawRect(renderer, &cell);
            }
        }
    }
}

void draw_walls()
{
    SDL_SetRenderDrawColor(renderer, 128, 128, 128, 255);
    const SDL_Rect left{grid_offset_x - border_size, 0, border_size, screen_height};
    const SDL_Rect right{grid_offset_x + grid_width * block_size, 0, border_size, screen_height};
    SDL_RenderFillRect(renderer, &left);
    SDL_RenderFillRect(renderer, &right);
}
