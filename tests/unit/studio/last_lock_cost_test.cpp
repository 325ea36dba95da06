// The viewer's cost of the last lock, found through the seek engine, against the same costs
// followed straight through a replay; and the rules stay where the viewer had them.
#include "game/game.h"
#include "input/input.h"
#include "solve/lock_costs.h"
#include "solve_test_support.h"
#include "studio/last_lock_cost.h"
#include "studio/log_index.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

TEST(LastLockCost, MatchesTheCostsOfAStraightReplayAtEveryPosition)
{
    std::ifstream file(MORVAT_SOURCE_DIR "/tests/data/default_seed9_generated.log", std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_GT(bytes.size(), 100u);

    // Straight through: the cost of each lock, by the position just after it.
    solve_test::start_rules(0, block_type_total);
    solve::lock_cost_watch watch;
    watch.start();
    std::map<int64_t, solve::lock_cost> by_lock_end;
    for (size_t i = 0; i < bytes.size(); i++) {
        solve::lock_cost cost;
        watch.before_byte();
        carry_out_replayed_byte(bytes[i]);
        if (watch.after_byte(bytes[i], &cost)) {
            by_lock_end[static_cast<int64_t>(i) + 1] = cost;
        }
    }
    ASSERT_GT(by_lock_end.size(), 10u);

    close_log_index();
    log_bytes = bytes;
    solve_test::start_rules(0, block_type_total);
    index_log();
    // Forwards and backwards, as the viewer goes.
    for (const int64_t step : {int64_t{1}, int64_t{-7}}) {
        for (int64_t position = step > 0 ? 0 : static_cast<int64_t>(bytes.size());
             position >= 0 && position <= static_cast<int64_t>(bytes.size()); position += step) {
            seek_log_position(position);
            const game_snapshot before = take_game_snapshot();
            const auto cost = last_lock_cost(position);
            auto last = by_lock_end.upper_bound(position);
            if (last == by_lock_end.begin()) {
                EXPECT_FALSE(cost.has_value()) << position;
            } else {
                --last;
                ASSERT_TRUE(cost.has_value()) << position;
                EXPECT_EQ(cost->used, last->second.used) << position;
                EXPECT_EQ(cost->fewest, last->second.fewest) << position;
            }
            ASSERT_EQ(log_position, position);
            ASSERT_TRUE(same_game_state(take_game_snapshot(), before)) << position;
        }
    }
    close_log_index();
}

} // namespace
