// The window and its renderer, made and released in the game's order.
#include "platform/platform.h"

#include <cstdio>

namespace {

// Prints "<what> SDL_Error: <SDL's reason>".
int fail_with_sdl_error(const char* what)
{
    std::printf("%s SDL_Error: %s\n", what, SDL_GetError());
    return -1;
}

} // namespace

int open_window(const char* title, int32_t width, int32_t height, uint32_t flags)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return fail_with_sdl_error("SDL could not initialize!");
    }
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window == nullptr) {
        return fail_with_sdl_error("Window could not be created!");
    }
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        return fail_with_sdl_error("Renderer could not be created!");
    }
    return 0;
}

void close_window()
{
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
