// The browser's frame driver; see browser_frames.h.
#include "platform/browser_frames.h"
#include "common/page_edge.h"

#include <emscripten.h>

namespace {

void (*browser_frame)();       // the frame of the program running in the page
uint32_t browser_frame_due_at; // SDL_GetTicks at which the next frame may run

void run_frame_when_due()
{
    if (!browser_frame_due(SDL_GetTicks(), &browser_frame_due_at, static_cast<uint32_t>(frame_delay_ms))) {
        return;
    }
    const double start = emscripten_get_now();
    browser_frame();
    page_frame_done(emscripten_get_now() - start); // the page's first frame, and the bench's figures
}

} // namespace

void run_browser_frames(void (*frame)())
{
    wait_in_frame = 0;
    browser_frame = frame;
    browser_frame_due_at = SDL_GetTicks();
    // 0 frames a second: on requestAnimationFrame. Without simulating an endless loop, main()
    // returns and the page keeps the program's state for the callbacks.
    emscripten_set_main_loop(run_frame_when_due, 0, 0);
}

void stop_browser_frames()
{
    emscripten_cancel_main_loop();
}
