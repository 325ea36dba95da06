// The screen: the window's renderer, or SDL's software renderer on a surface in memory.
#include "draw/screen.h"
#include "draw/draw.h"

#include <cstdio>

int32_t screen_width = window_screen_width;
int32_t screen_height = window_screen_height;
SDL_Window* window;
SDL_Renderer* renderer;
SDL_Surface* offscreen_surface;

int32_t open_offscreen_screen()
{
    offscreen_surface = SDL_CreateRGBSurfaceWithFormat(0, screen_width, screen_height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (offscreen_surface != nullptr) {
        renderer = SDL_CreateSoftwareRenderer(offscreen_surface);
    }
    if (renderer == nullptr) {
        drawing_message("Off-screen picture could not be created! SDL_Error: %s\n", SDL_GetError());
        close_offscreen_screen();
        return 0;
    }
    return 1;
}

void close_offscreen_screen()
{
    if (renderer != nullptr && offscreen_surface != nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    SDL_FreeSurface(offscreen_surface);
    offscreen_surface = nullptr;
}

uint32_t offscreen_pixel(int32_t x, int32_t y)
{
    SDL_RenderFlush(renderer);
    const auto* row =
        static_cast<const uint8_t*>(offscreen_surface->pixels) + static_cast<ptrdiff_t>(y) * offscreen_surface->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}
