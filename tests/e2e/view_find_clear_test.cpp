// "Find a perfect clear": F in the replay viewer searches from the position shown and opens the
// log's bytes up to there, then the answer, as the log shown; End and B then save it, and the
// saved log clears the playfield when the rules carry it out.
#include "harness.h"
#include "playfield_view.h"
#include "view_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace e2e {
namespace {

// Two long bars on the floor, side by side in columns 0 to 7.
std::string two_bars()
{
    return "AAA" + std::string(19, 'S') + "D" + std::string(19, 'S');
}

TEST(ViewFindClear, FOpensTheFewestBlockPerfectClearFromThePositionShownAsABranchThatBSaves)
{
    const std::string log = two_bars();
    const auto size = static_cast<std::int64_t>(log.size());
    const ReplayedLog replayed = replay_log(log, "-longboi");
    TempDir dir = make_game_dir({{"bars.log", log}});

    GameProcess view(dir.path(), {"-longboi", "bars.log"}, MORVAT_VIEW_BIN, kViewTitle);
    ASSERT_TRUE(wait_for_view(view, board_at(log, 0, "-longboi"), status_line(replayed, 0, size), kViewStartTimeout));
    view.tap(XK_End);
    ASSERT_TRUE(wait_for_view(view, board_at(log, size, "-longboi"), status_line(replayed, size, size)));

    // Eight more long bars clear four rows, in 157 bytes at the fewest (morvat-solve's answer).
    std::size_t mark = view.mark();
    view.tap(XK_f);
    ASSERT_TRUE(view.wait_for_output(
        "Perfect clear from byte 42: 8 blocks, 157 bytes (the fewest). End, then B, saves it.", 30s, mark));
    const std::string branch_status = "byte 42 of 199";
    Image img;
    EXPECT_TRUE(view.wait_until(
        [&](const Image& i) {
            return shows_bar_text(i, "Perfect clear from byte 42: 8 blocks, 157 bytes", kMessageY) &&
                   shows_bar_text(i, branch_status, kStatusY);
        },
        3s, &img));

    view.tap(XK_End);
    view.tap(XK_b);
    ASSERT_TRUE(view.wait_for_output("Wrote the first 199 bytes", 3s, mark));
    const std::string saved = dir.read("imovelog.txt").value_or("");
    ASSERT_EQ(saved.size(), 199u);
    EXPECT_EQ(saved.substr(0, log.size()), log);
    const ReplayedLog branch = replay_log(saved, "-longboi"); // leaves the rules at the end
    EXPECT_EQ(branch.locks.size(), 10u);
    EXPECT_EQ(branch.locks.back(), 199);
    EXPECT_EQ(branch.recorded, saved); // every byte took effect
    int filled = 0;
    for (int i = 0; i < grid_width * grid_height; ++i)
        filled += grid[i] != 0 ? 1 : 0;
    EXPECT_EQ(filled, 0) << "the last lock leaves the playfield empty";
    view.tap(XK_Escape);
    EXPECT_EQ(view.wait_for_exit(5s), 0);
}

} // namespace
} // namespace e2e
