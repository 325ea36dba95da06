// The replay viewer's ways through a log, with real keys and a real pointer: the arrows from
// lock to lock, ',' and '.' byte by byte, Home and End, a click or a drag on the bar. Every
// stop is checked against the rules replayed straight to that position: the playfield in the
// screenshot and the status line under it, down to the cost of the last lock as morvat-replay
// -pieces gives it.
#include "harness.h"
#include "playfield_view.h"
#include "view_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {
namespace {

struct NavigationCase {
    const char* name;
    std::vector<std::string> make_args; // for make_move_log; empty: random bytes
    std::string option;
};

std::string random_bytes(std::size_t count)
{
    std::string bytes;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(state >> 16));
    }
    return bytes;
}

TEST(ViewNavigation, ArrowsStopJustAfterEachLockAndCommaPeriodHomeEndStepAsTheRulesDo)
{
    const NavigationCase cases[] = {
        {"a game with bytes that do nothing", {"-noise", "-seed", "7", "400"}, ""},
        {"single T blocks", {"-tgirl", "-seed", "8", "300"}, "-tgirl"},
        {"random bytes: no lock, so Right goes to the end", {}, ""},
    };
    for (const NavigationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = c.make_args.empty() ? random_bytes(500) : made_log(c.make_args);
        ASSERT_FALSE(log.empty());
        const auto size = static_cast<std::int64_t>(log.size());
        const ReplayedLog replayed = replay_log(log, c.option);
        if (!c.make_args.empty()) {
            ASSERT_GE(replayed.locks.size(), 10u);
        }

        TempDir dir = make_game_dir({{"game.log", log}});
        std::vector<std::string> args = {"game.log"};
        if (!c.option.empty())
            args.insert(args.begin(), c.option);
        const auto lock_costs = lock_costs_by_replay(dir.path(), "game.log", c.option);
        std::vector<std::int64_t> cost_positions;
        for (const auto& [position, cost] : lock_costs)
            cost_positions.push_back(position);
        ASSERT_EQ(cost_positions, replayed.locks) << "morvat-replay -pieces and the rules disagree on the locks";
        GameProcess view(dir.path(), args, MORVAT_VIEW_BIN, kViewTitle);
        auto expect_at = [&](std::int64_t position, Ms timeout = 3s) {
            const std::string status =
                status_line_with_lock_cost(status_line(replayed, position, size), lock_costs, position);
            return wait_for_view(view, board_at(log, position, c.option), status, timeout);
        };
        ASSERT_TRUE(expect_at(0, kViewStartTimeout));

        // Right through every lock, then once more to the end.
        std::vector<std::int64_t> stops = replayed.locks;
        stops.push_back(size);
        for (std::int64_t stop : stops) {
            view.tap(XK_Right);
            ASSERT_TRUE(expect_at(stop)) << "Right to " << stop;
        }
        view.tap(XK_Right); // nothing further
        ASSERT_TRUE(expect_at(size));

        // Left back over the last three locks, or to the start when there are fewer.
        std::int64_t here = size;
        for (int i = 0; i < 3 && here > 0; ++i) {
            std::int64_t previous = 0;
            for (std::int64_t lock : replayed.locks)
                if (lock < here)
                    previous = lock;
            here = previous;
            view.tap(XK_Left);
            ASSERT_TRUE(expect_at(here)) << "Left to " << here;
        }
        // A byte at a time: two back, three forward.
        std::int64_t step_to = here;
        for (KeySym key : {XK_comma, XK_comma, XK_period, XK_period, XK_period}) {
            step_to = std::clamp<std::int64_t>(step_to + (key == XK_comma ? -1 : 1), 0, size);
            view.tap(key);
            ASSERT_TRUE(expect_at(step_to)) << "a step to " << step_to;
        }

        view.tap(XK_End);
        ASSERT_TRUE(expect_at(size));
        view.tap(XK_Home);
        ASSERT_TRUE(expect_at(0));
        view.tap(XK_comma); // nothing before the start
        ASSERT_TRUE(expect_at(0));

        view.tap(XK_Escape);
        EXPECT_EQ(view.wait_for_exit(5s), 0);
    }
}

TEST(ViewNavigation, AClickOnTheBarGoesToThatPartOfTheLogAndADragFollowsThePointer)
{
    const std::string log = made_log({"-seed", "9", "500"});
    const auto size = static_cast<std::int64_t>(log.size());
    const ReplayedLog replayed = replay_log(log);
    TempDir dir = make_game_dir({{"game.log", log}});
    GameProcess view(dir.path(), {"game.log"}, MORVAT_VIEW_BIN, kViewTitle);
    auto expect_at = [&](std::int64_t position, Ms timeout = 3s) {
        return wait_for_view(view, board_at(log, position), status_line(replayed, position, size), timeout);
    };
    ASSERT_TRUE(expect_at(0, kViewStartTimeout));

    // The track's pixels share the log out evenly, rounded to the nearest byte.
    view.click(kTrackLeft + kTrackWidth / 4, kTrackMiddleY);
    ASSERT_TRUE(expect_at((size + 2) / 4));
    view.click(kTrackLeft + kTrackWidth, kTrackMiddleY + 40); // the right end, on the bar's text
    ASSERT_TRUE(expect_at(size));

    view.mouse_press(kTrackLeft - 5, kTrackMiddleY); // left of the track: the start
    ASSERT_TRUE(expect_at(0));
    view.mouse_move(kTrackLeft + kTrackWidth / 2, kTrackMiddleY);
    ASSERT_TRUE(expect_at((size + 1) / 2));
    view.mouse_move(kTrackLeft + kTrackWidth / 2, 300); // above the bar, still dragging
    ASSERT_TRUE(expect_at((size + 1) / 2));
    view.mouse_release();
    view.mouse_move(kTrackLeft + kTrackWidth / 8, kTrackMiddleY); // released: no seek
    view.tap(XK_period);
    ASSERT_TRUE(expect_at((size + 1) / 2 + 1));

    view.click(400, 300); // on the playfield: nothing
    view.tap(XK_period);
    ASSERT_TRUE(expect_at((size + 1) / 2 + 2));

    view.request_close();
    EXPECT_EQ(view.wait_for_exit(5s), 0);
}

} // namespace
} // namespace e2e
