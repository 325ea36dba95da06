// The browser's driver of frames: the page calls back once per display refresh
// (requestAnimationFrame), and a frame runs only when its deadline is due, frame_delay_ms
// after the last one's. So the game keeps its rate below the display's and never runs faster
// than the display; there is no busy wait, which would freeze the page.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// How early a display refresh may come and still run the frame: refreshes are not exactly
// frame_delay_ms apart, and a frame skipped for a fraction of a millisecond halves the rate.
constexpr uint32_t browser_frame_jitter_ms = 4;

// Whether the frame due at *due may run at `now` (ticks in ms); if so, moves *due on by one
// frame's length. More than a frame behind (a hidden tab, a stall), the next frame is due one
// frame from now instead, so that no burst of frames makes up for the lost time.
inline bool browser_frame_due(uint32_t now, uint32_t* due, uint32_t frame_length_ms)
{
    if (!deadline_reached(now + browser_frame_jitter_ms, *due)) {
        return false;
    }
    *due += frame_length_ms;
    if (deadline_reached(now, *due + frame_length_ms)) {
        *due = now + frame_length_ms - browser_frame_jitter_ms;
    }
    return true;
}

// Hands `frame` to the browser: it runs whenever a frame is due, from the next display refresh
// on, until stop_browser_frames. Returns at once; main() then returns and the page goes on.
void run_browser_frames(void (*frame)());
void stop_browser_frames();
