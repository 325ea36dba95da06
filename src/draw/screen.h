// The screen that every drawing function draws on: the game's window, or a picture in
// memory for tools that draw without a display. The shell (or a tool) sets it up; the
// drawing code only reads it.
#pragma once

#include <cstdint>
#include <vector>

#include <SDL.h>

constexpr int32_t window_screen_width = 1280; // the window's size without options
constexpr int32_t window_screen_height = 720;
constexpr int32_t fullscreen_screen_width = 1920; // the layout drawn with -fullscreen
constexpr int32_t fullscreen_screen_height = 1080;

extern int32_t screen_width;           // width of the picture in pixels; all layout follows it
extern int32_t screen_height;          // height of the picture in pixels
extern SDL_Window* window;             // the game's window; nullptr when drawing off-screen
extern SDL_Renderer* renderer;         // every drawing function draws through it
extern SDL_Surface* offscreen_surface; // the picture in memory, while one is open

// A picture of screen_width x screen_height in memory (ARGB8888), drawn by SDL's software
// renderer, which becomes `renderer`. Needs no display and no SDL_Init. Returns 0 and
// prints SDL's reason when SDL cannot make it.
int32_t open_offscreen_screen();
void close_offscreen_screen();
// The picture in memory has its rows one after another, in a buffer that can be taken: the
// buffer given (made the picture's size) takes its place, and *pixels then holds the picture
// drawn. The next picture is drawn into the buffer given; one that is all offscreen_black()
// is not filled again by the next clear_screen_to_black.
void exchange_offscreen_pixels(std::vector<uint32_t>* pixels, bool given_black);
uint32_t offscreen_black(); // black as the picture in memory holds it
// Colour 0xRRGGBB of the off-screen picture at (x, y), inside the picture.
uint32_t offscreen_pixel(int32_t x, int32_t y);
// Clears the screen to black, as SDL_RenderClear does, with black as the draw colour after. The
// picture in memory is filled here: SDL's own fill streams past the processor's caches, and
// the tools read the picture as soon as it is drawn.
void clear_screen_to_black();
