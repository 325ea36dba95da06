// The platform: the window, the events, the frame clock and, in a page, the browser's frame
// driver (browser_frames.h). The game's shell and the viewer both stand on it; neither the
// rules nor the drawing know which loop drives them.
#pragma once

#include <cstdint>

#include <SDL.h>

#include "draw/screen.h"

constexpr int32_t default_fps = 60;

extern int32_t fps;                   // frames per second
extern int32_t running;               // the current loop goes on while non-zero
extern SDL_Event event;               // filled by SDL_PollEvent in every loop
extern int32_t frame_delay_ms;        // 1000 / fps
extern uint32_t frame_start_ticks;    // SDL_GetTicks at the frame's start, refreshed by the wait
extern uint32_t frame_deadline_ticks; // when the current frame may end
extern int32_t wait_in_frame;         // 1: finish_frame spins until the deadline (the desktop)

// Whether the tick count `now` has reached `deadline`. SDL_GetTicks wraps to 0 after 49.7
// days, so ticks are compared by their difference modulo 2^32 read as signed: right for any
// two ticks less than 24.8 days apart, across the wrap too, and never an overflow.
constexpr bool deadline_reached(uint32_t now, uint32_t deadline)
{
    return static_cast<int32_t>(now - deadline) >= 0;
}

// ---------------------------------------------------------------- the frame clock

void begin_frame();  // fixes the deadline and clears to black
void finish_frame(); // presents and, when wait_in_frame is set, spins until the deadline
// The two halves of a frame's pacing, for loops that draw their own way (the viewer's):
void start_frame_clock();   // frame_start_ticks is now, frame_deadline_ticks one frame later
void spin_until_deadline(); // the busy wait: frame_start_ticks follows the clock to the deadline

// ---------------------------------------------------------------- the window

// Starts SDL's video and makes `window` (centred) and its `renderer` (the first driver that
// works, no vertical sync), as the game starts. On a failure it prints SDL's reason on stdout,
// as the game does, and returns -1; else 0. The tools that show the game's screen in a window
// of their own start the same way.
int open_window(const char* title, int32_t width, int32_t height, uint32_t flags);
// Destroys the renderer and the window, then quits SDL.
void close_window();

// Puts the platform's settings back to their values at program start (for tests).
void reset_platform_state();
