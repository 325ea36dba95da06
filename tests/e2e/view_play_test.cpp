// Playing in the replay viewer: Space plays one byte a frame at the -fps rate, as the game's
// replay does, and pauses; + and - double and halve the speed within their steps.
#include "harness.h"
#include "playfield_view.h"
#include "view_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(ViewPlay, SpacePlaysOneByteAFrameToTheEndAndPlusMakesItFaster)
{
    const std::string log = made_log({"-seed", "12", "240"});
    const auto size = static_cast<std::int64_t>(log.size());
    const ReplayedLog replayed = replay_log(log);
    TempDir dir = make_game_dir({{"game.log", log}});
    GameProcess view(dir.path(), {"-fps=120", "game.log"}, MORVAT_VIEW_BIN, kViewTitle);
    ASSERT_TRUE(wait_for_view(view, board_at(log, 0), status_line(replayed, 0, size), kViewStartTimeout));

    // x1 at 120 frames a second: 240 bytes take 240 frames of 8 ms (1000 / 120), no fewer.
    std::size_t mark = view.mark();
    auto start = Clock::now();
    view.tap(XK_space);
    ASSERT_TRUE(view.wait_for_output("End of the log: paused at byte 240.\n", 20s, mark));
    const double at_x1 = seconds_since(start);
    EXPECT_GE(at_x1, 240 * 0.008 - 0.05);
    ASSERT_TRUE(wait_for_view(view, board_at(log, size), status_line(replayed, size, size)));

    // Four steps faster is x16: 15 frames for the same log.
    for (int i = 0; i < 4; ++i)
        view.tap(XK_plus);
    ASSERT_TRUE(wait_for_view(view, board_at(log, size), status_line(replayed, size, size, false, "x16")));
    mark = view.mark();
    start = Clock::now();
    view.tap(XK_space); // at the end, play starts again from the start
    ASSERT_TRUE(view.wait_for_output("End of the log: paused at byte 240.\n", 20s, mark));
    EXPECT_LT(seconds_since(start), at_x1 / 2);

    // The slowest step is x1/8: a byte every 8 frames, 15 a second here. Space pauses.
    view.tap(XK_Home);
    for (int i = 0; i < 8; ++i)
        view.tap(XK_minus);
    view.tap(XK_space);
    std::this_thread::sleep_for(500ms);
    view.tap(XK_space);
    auto paused_at = [&](const Image& img) -> std::int64_t {
        for (std::int64_t p = 0; p <= 40; ++p)
            if (shows_bar_text(img, status_line(replayed, p, size, false, "x1/8"), kStatusY))
                return p;
        return -1;
    };
    Image paused;
    ASSERT_TRUE(view.wait_until([&](const Image& img) { return paused_at(img) >= 0; }, 3s, &paused));
    const std::int64_t stopped = paused_at(paused);
    EXPECT_GE(stopped, 1);
    EXPECT_LE(stopped, 20);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(wait_for_view(view, board_at(log, stopped), status_line(replayed, stopped, size, false, "x1/8")));

    view.tap(XK_Escape);
    EXPECT_EQ(view.wait_for_exit(5s), 0);
}

} // namespace
} // namespace e2e
