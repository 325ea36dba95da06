// Playing in the replay viewer: Space plays one byte a frame at the -fps rate, as the game's
// replay does, and pauses; + and - double and halve the speed within their steps. Its -timing
// lines say in which frame each step of play went where.
#include "harness.h"
#include "playfield_view.h"
#include "view_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// `steps` are play from `start` to `end`, `bytes` at a time and `frames` frames apart; the first
// went from `shown` (where the viewer was in the frame play started).
::testing::AssertionResult plays_in_steps(const std::vector<SeekLine>& steps, std::int64_t shown, std::int64_t start,
                                          std::int64_t end, std::int64_t bytes, std::int64_t frames)
{
    const auto expected = static_cast<std::size_t>((end - start + bytes - 1) / bytes);
    if (steps.size() != expected)
        return ::testing::AssertionFailure() << steps.size() << " steps of play, expected " << expected;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::int64_t from = i == 0 ? shown : steps[i - 1].to;
        const std::int64_t to = std::min(start + static_cast<std::int64_t>(i + 1) * bytes, end);
        if (steps[i].from != from || steps[i].to != to)
            return ::testing::AssertionFailure() << "step " << i << " went " << steps[i].from << " -> " << steps[i].to
                                                 << ", expected " << from << " -> " << to;
        if (i > 0 && steps[i].frame - steps[i - 1].frame != frames)
            return ::testing::AssertionFailure() << "step " << i << " came " << steps[i].frame - steps[i - 1].frame
                                                 << " frames after the one before, expected " << frames;
    }
    return ::testing::AssertionSuccess();
}

std::string seek_text(std::int64_t from, std::int64_t to)
{
    return ": seek " + std::to_string(from) + " -> " + std::to_string(to) + " in ";
}

TEST(ViewPlay, SpacePlaysOneByteAFrameToTheEndAndPlusMakesItFaster)
{
    const std::string log = made_log({"-seed", "12", "240"});
    const auto size = static_cast<std::int64_t>(log.size());
    const ReplayedLog replayed = replay_log(log);
    TempDir dir = make_game_dir({{"game.log", log}});
    GameProcess view(dir.path(), {"-fps=120", "-timing", "game.log"}, MORVAT_VIEW_BIN, kViewTitle);
    ASSERT_TRUE(wait_for_view(view, board_at(log, 0), status_line(replayed, 0, size), kViewStartTimeout));

    // x1 at 120 frames a second: 240 bytes, one in each of 240 frames in a row, and those
    // frames take 8 ms (1000 / 120) each at least.
    std::size_t mark = view.mark();
    const auto start = Clock::now();
    view.tap(XK_space);
    ASSERT_TRUE(view.wait_for_output("End of the log: paused at byte 240.\n", 20s, mark));
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - start).count(), 240 * 0.008 - 0.05);
    ASSERT_TRUE(view.wait_for_output(seek_text(239, 240), 3s, mark));
    EXPECT_TRUE(plays_in_steps(seek_lines(view.output().substr(mark)), 0, 0, size, 1, 1));
    ASSERT_TRUE(wait_for_view(view, board_at(log, size), status_line(replayed, size, size)));

    // Four steps faster is x16: 16 bytes a frame, 15 frames in a row. Space at the end plays
    // again from the start, in the same frame.
    for (int i = 0; i < 4; ++i)
        view.tap(XK_plus);
    ASSERT_TRUE(wait_for_view(view, board_at(log, size), status_line(replayed, size, size, false, "x16")));
    mark = view.mark();
    view.tap(XK_space);
    ASSERT_TRUE(view.wait_for_output("End of the log: paused at byte 240.\n", 20s, mark));
    ASSERT_TRUE(view.wait_for_output(seek_text(224, 240), 3s, mark));
    EXPECT_TRUE(plays_in_steps(seek_lines(view.output().substr(mark)), size, 0, size, 16, 1));

    // The slowest step is x1/8: a byte every 8 frames. Space pauses where play is.
    view.tap(XK_Home);
    ASSERT_TRUE(view.wait_for_output(seek_text(size, 0), 3s, mark));
    for (int i = 0; i < 8; ++i)
        view.tap(XK_minus);
    ASSERT_TRUE(wait_for_view(view, board_at(log, 0), status_line(replayed, 0, size, false, "x1/8")));
    mark = view.mark();
    view.tap(XK_space);
    ASSERT_TRUE(view.wait_for_output(seek_text(1, 2), 10s, mark));
    view.tap(XK_space);
    auto paused_at = [&](const Image& img) -> std::int64_t {
        for (std::int64_t p = 0; p <= size; ++p)
            if (shows_bar_text(img, status_line(replayed, p, size, false, "x1/8"), kStatusY))
                return p;
        return -1;
    };
    Image paused;
    ASSERT_TRUE(view.wait_until([&](const Image& img) { return paused_at(img) >= 0; }, 3s, &paused));
    const std::int64_t stopped = paused_at(paused);
    EXPECT_TRUE(wait_for_view(view, board_at(log, stopped), status_line(replayed, stopped, size, false, "x1/8")));

    // It stays paused: Home, again and again, each in a frame its -timing line numbers, until
    // three steps' worth of frames (24) have gone by since the last step of play. A step of play
    // after the pause would go on from where it was, to anything but 0.
    auto play_then_homes = [&] {
        const std::vector<SeekLine> seeks = seek_lines(view.output().substr(mark));
        const auto first_home = std::find_if(seeks.begin(), seeks.end(), [](const SeekLine& s) { return s.to == 0; });
        return std::pair{std::vector<SeekLine>(seeks.begin(), first_home),
                         std::vector<SeekLine>(first_home, seeks.end())};
    };
    for (int taps = 0; taps < 200; ++taps) {
        const auto [play, homes] = play_then_homes();
        ASSERT_FALSE(play.empty());
        if (!homes.empty() && homes.back().frame - play.back().frame >= 24)
            break;
        const std::size_t before_home = view.mark();
        view.tap(XK_Home);
        ASSERT_TRUE(view.wait_for_output(" -> 0 in ", 3s, before_home));
    }
    view.tap(XK_Escape);
    EXPECT_EQ(view.wait_for_exit(5s), 0);

    const auto [play, homes] = play_then_homes();
    EXPECT_TRUE(plays_in_steps(play, 0, 0, stopped, 1, 8));
    ASSERT_FALSE(homes.empty());
    EXPECT_GE(homes.back().frame - play.back().frame, 24);
    for (const SeekLine& home : homes)
        EXPECT_EQ(home.to, 0) << "a step of play in frame " << home.frame;
}

} // namespace
} // namespace e2e
