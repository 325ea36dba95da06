// The viewer's cost of the last lock, found through the seek engine, against the same costs
// followed straight through a replay; and the rules stay where the viewer had them.
#include "game/game.h"
#include "input/input.h"
#include "solve/lock_costs.h"
#include "solve_test_support.h"
#include "studio/last_lock_cost.h"
#include "studio/lock_cost_track.h"
#include "studio/log_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>

namespace {

std::vector<unsigned char> recorded_game()
{
    std::ifstream file(MORVAT_SOURCE_DIR "/tests/data/default_seed9_generated.log", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Straight through: the cost of each lock, by the position just after it.
std::map<int64_t, solve::lock_cost> costs_straight_through(const std::vector<unsigned char>& bytes)
{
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
    return by_lock_end;
}

TEST(LastLockCost, MatchesTheCostsOfAStraightReplayAtEveryPosition)
{
    const std::vector<unsigned char> bytes = recorded_game();
    ASSERT_GT(bytes.size(), 100u);
    const std::map<int64_t, solve::lock_cost> by_lock_end = costs_straight_through(bytes);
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

// The track's pass, in slices as short as can be between the viewer's seeks: every lock's cost as
// a straight replay has it, the viewer's rules as they were after each slice, and the marks'
// columns the worst of their locks.
TEST(LockCostTrack, FindsEveryLocksCostASliceAtATimeAndLeavesTheRules)
{
    const std::vector<unsigned char> bytes = recorded_game();
    const std::map<int64_t, solve::lock_cost> by_lock_end = costs_straight_through(bytes);
    close_log_index();
    log_bytes = bytes;
    solve_test::start_rules(0, block_type_total);
    index_log();
    start_lock_cost_track();
    int64_t position = static_cast<int64_t>(bytes.size());
    int slices = 0;
    do {
        position = (position * 7 + 13) % static_cast<int64_t>(bytes.size() + 1);
        seek_log_position(position);
        const game_snapshot before = take_game_snapshot();
        slices++;
        const bool more = go_on_with_lock_costs(std::chrono::microseconds(0));
        ASSERT_TRUE(same_game_state(take_game_snapshot(), before)) << position;
        ASSERT_EQ(log_position, position);
        if (!more) {
            break;
        }
    } while (true);
    EXPECT_GE(slices, 3); // 256 bytes a slice at the least
    ASSERT_EQ(lock_costs_known().size(), by_lock_end.size());
    size_t i = 0;
    int32_t worst = 0;
    for (const auto& [end, cost] : by_lock_end) {
        EXPECT_EQ(lock_position(static_cast<int64_t>(i)), end);
        EXPECT_EQ(lock_costs_known()[i].used, cost.used) << end;
        EXPECT_EQ(lock_costs_known()[i].fewest, cost.fewest) << end;
        worst = std::max(worst, cost.used - cost.fewest);
        i++;
    }
    const std::vector<int32_t> columns = worst_extra_by_column(1);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0], worst);
    const int64_t worst_lock = worst_lock_in_column(0, 1);
    ASSERT_GE(worst_lock, 0);
    EXPECT_EQ(lock_costs_known()[static_cast<size_t>(worst_lock)].used -
                  lock_costs_known()[static_cast<size_t>(worst_lock)].fewest,
              worst);
    close_log_index();
}

} // namespace
