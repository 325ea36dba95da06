// The screen: the window's renderer, or SDL's software renderer on a surface in memory.
#include "draw/screen.h"
#include "draw/draw.h"

#include <algorithm>
#include <cstdio>

// Opening pairs a memory surface with a software renderer, closing releases both, and pixels can
// be read only in between.
int32_t screen_width = window_screen_width;
int32_t screen_height = window_screen_height;
SDL_Window* window;
SDL_Renderer* renderer;
SDL_Surface* offscreen_surface;

namespace {

// The off-screen picture's pixels: the surface draws into this buffer, which is ours, so that
// it can be exchanged for another (SDL_Surface's `pixels` is the one field meant to be set).
std::vector<uint32_t> offscreen_pixels;
bool offscreen_pixels_black; // the buffer was given all black, and nothing is drawn in it yet

} // namespace

int32_t open_offscreen_screen()
{
    offscreen_pixels.assign(static_cast<size_t>(screen_width) * screen_height, 0);
    offscreen_surface = SDL_CreateRGBSurfaceWithFormatFrom(offscreen_pixels.data(), screen_width, screen_height, 32,
                                                           screen_width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (offscreen_surface != nullptr) {
        renderer = SDL_CreateSoftwareRenderer(offscreen_surface);
    }
    // SDL's software fill writes rows of 16 pixels and more with stores that bypass the
    // processor's caches; on rectangles the size of the playfield's cells that costs more than
    // all the rest of a picture. Its blending fill writes through the caches, and with the
    // opaque colours the drawing uses (alpha 255) it gives the same pixels.
    if (renderer != nullptr) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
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
    offscreen_pixels = {};
}

void exchange_offscreen_pixels(std::vector<uint32_t>* pixels, bool given_black)
{
    SDL_RenderFlush(renderer); // all that was drawn is in the picture
    pixels->resize(offscreen_pixels.size());
    offscreen_pixels.swap(*pixels);
    offscreen_surface->pixels = offscreen_pixels.data();
    offscreen_pixels_black = given_black;
}

uint32_t offscreen_black()
{
    return SDL_MapRGBA(offscreen_surface->format, 0, 0, 0, 255);
}

void clear_screen_to_black()
{
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    if (offscreen_surface == nullptr) {
        SDL_RenderClear(renderer);
        return;
    }
    SDL_RenderFlush(renderer); // what was drawn before goes first
    if (offscreen_pixels_black) {
        offscreen_pixels_black = false; // a fresh buffer, black already
        return;
    }
    const uint32_t black = offscreen_black();
    auto* rows = static_cast<uint8_t*>(offscreen_surface->pixels);
    for (int32_t y = 0; y < offscreen_surface->h; y++) {
        auto* row = reinterpret_cast<uint32_t*>(rows + static_cast<ptrdiff_t>(y) * offscreen_surface->pitch);
        std::fill(row, row + offscreen_surface->w, black);
    }
}

uint32_t offscreen_pixel(int32_t x, int32_t y)
{
    // SDL may still be queueing draw calls, so unflushed pixels could be stale.
    SDL_RenderFlush(renderer);
    const auto* row =
        static_cast<const uint8_t*>(offscreen_surface->pixels) + static_cast<ptrdiff_t>(y) * offscreen_surface->pitch;
    // The mask drops alpha: 0xFFFF7F00 reads as 0xFF7F00.
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}
