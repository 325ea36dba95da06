// The frame clock: a frame begins at a fixed deadline and ends with a busy wait for the next,
// or, in a page, returns at once to the browser's driver.
#include "platform/platform.h"

int32_t fps = default_fps;
int32_t running = 1;
SDL_Event event;
int32_t frame_delay_ms;
uint32_t frame_start_ticks;
uint32_t frame_deadline_ticks;
int32_t wait_in_frame = 1;

void reset_platform_state()
{
    fps = default_fps;
    running = 1;
    wait_in_frame = 1;
}

void start_frame_clock()
{
    frame_start_ticks = SDL_GetTicks();
    frame_deadline_ticks = frame_start_ticks + static_cast<uint32_t>(frame_delay_ms);
}

void begin_frame()
{
    start_frame_clock();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

// The pacing is a busy wait on purpose: no sleep, the deadline fixed at the frame's start.
void spin_until_deadline()
{
    while (!deadline_reached(frame_start_ticks, frame_deadline_ticks)) {
        frame_start_ticks = SDL_GetTicks();
    }
}

// A browser paces the frames itself and must get control back at once.
void finish_frame()
{
    SDL_RenderPresent(renderer);
    if (wait_in_frame) {
        spin_until_deadline();
    }
}
