// The browser's pacing: display refreshes come every 16.67 ms (60 Hz) with some jitter, and a
// frame runs only when its deadline is due. Counted over a simulated second of refreshes.
#include "platform/browser_frames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Frames run for refreshes at the given times (ms), starting due at the first.
int frames_run(const std::vector<uint32_t>& refreshes, uint32_t frame_length_ms)
{
    uint32_t due = refreshes.front();
    int frames = 0;
    for (uint32_t now : refreshes) {
        frames += browser_frame_due(now, &due, frame_length_ms) ? 1 : 0;
    }
    return frames;
}

// One second of 60 Hz refreshes from `start`, each up to `jitter` ms early or late in turn.
std::vector<uint32_t> refreshes_60hz(uint32_t start, int32_t jitter)
{
    std::vector<uint32_t> times;
    for (int32_t i = 0; i < 60; i++) {
        const int32_t wobble = jitter == 0 ? 0 : (i % 2 == 0 ? jitter : -jitter);
        times.push_back(start + static_cast<uint32_t>(i * 1000 / 60 + wobble + jitter));
    }
    return times;
}

TEST(BrowserFrames, RunAtMostOneFramePerRefreshAndKeepTheRateBelowTheDisplays)
{
    struct pace {
        uint32_t frame_length_ms; // 1000 / fps
        int32_t jitter_ms;
        int frames_min, frames_max; // over 60 refreshes
    };
    const pace cases[] = {
        {16, 0, 60, 60},  // 60 fps on a 60 Hz display: every refresh
        {16, 2, 60, 60},  // and with refreshes up to 2 ms early or late
        {33, 0, 30, 30},  // 30 fps: every other refresh
        {33, 2, 29, 31},  //
        {100, 1, 10, 10}, // 10 fps
        {1, 0, 60, 60},   // 1000 fps: capped by the display
        {1000, 0, 1, 1},  // 1 fps: the first frame only, in one second
    };
    for (const pace& p : cases) {
        const int frames = frames_run(refreshes_60hz(5000, p.jitter_ms), p.frame_length_ms);
        EXPECT_GE(frames, p.frames_min) << p.frame_length_ms << " ms, jitter " << p.jitter_ms;
        EXPECT_LE(frames, p.frames_max) << p.frame_length_ms << " ms, jitter " << p.jitter_ms;
    }
}

TEST(BrowserFrames, AStallIsNotMadeUpWithABurst)
{
    uint32_t due = 1000;
    EXPECT_TRUE(browser_frame_due(1000, &due, 16));
    // A hidden tab gets no refreshes for 5 s; then one frame, and the next only a frame later.
    EXPECT_TRUE(browser_frame_due(6000, &due, 16));
    EXPECT_FALSE(browser_frame_due(6001, &due, 16));
    EXPECT_FALSE(browser_frame_due(6007, &due, 16));
    EXPECT_TRUE(browser_frame_due(6016, &due, 16));
}

TEST(BrowserFrames, TheTicksWrapAround)
{
    uint32_t due = UINT32_MAX - 5;
    EXPECT_TRUE(browser_frame_due(UINT32_MAX - 5, &due, 16));
    EXPECT_FALSE(browser_frame_due(UINT32_MAX, &due, 16));
    EXPECT_TRUE(browser_frame_due(10, &due, 16));
}

} // namespace
