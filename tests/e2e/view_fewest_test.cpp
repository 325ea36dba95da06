// A lock's fewest in the replay viewer: G opens the log up to where the lock's block came in,
// then the fewest commands for it, then the rest of the game, as a branch that B saves; and the
// track marks each lock by its extra commands, brightest the worst, a click on a mark going to
// its lock.
#include "harness.h"
#include "playfield_view.h"
#include "view_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace e2e {
namespace {

// Three long bars on the floor: the first moved aside and back (2 extra commands), the second
// twice (4 extra), the third straight down (none).
const std::string kBars = "AD" + std::string(19, 'S') + "ADAD" + std::string(18, 'S') + std::string(17, 'S');
constexpr std::int64_t kSize = 21 + 22 + 17;

// The pixel of the track's top third at a position.
int mark_x(std::int64_t position)
{
    return kTrackLeft + static_cast<int>(position * kTrackWidth / kSize);
}
constexpr int kMarkY = 725;

TEST(ViewFewest, GOpensTheLocksFewestAsABranchThatBSaves)
{
    const ReplayedLog replayed = replay_log(kBars, "-longboi");
    ASSERT_EQ(replayed.locks, (std::vector<std::int64_t>{21, 43, 60}));
    TempDir dir = make_game_dir({{"bars.log", kBars}});
    GameProcess view(dir.path(), {"-longboi", "bars.log"}, MORVAT_VIEW_BIN, kViewTitle);
    ASSERT_TRUE(
        wait_for_view(view, board_at(kBars, 0, "-longboi"), status_line(replayed, 0, kSize), kViewStartTimeout));
    view.tap(XK_End);
    std::size_t mark = view.mark();
    view.tap(XK_g);
    ASSERT_TRUE(view.wait_for_output("The lock 3 (I) took the fewest commands, 17.", 5s, mark));
    view.tap(XK_Left); // just after lock 2
    mark = view.mark();
    view.tap(XK_g);
    ASSERT_TRUE(
        view.wait_for_output("The fewest for lock 2 (I): 18 commands, 22 taken. End, then B, saves it. The log "
                             "shown is now the first 21 bytes, the fewest (SSSSSSSSSSSSSSSSSS), then the rest "
                             "of the game.",
                             5s, mark));
    EXPECT_TRUE(view.wait_until([&](const Image& i) { return shows_bar_text(i, "byte 21 of 56", kStatusY); }, 3s));
    view.tap(XK_End);
    view.tap(XK_b);
    ASSERT_TRUE(view.wait_for_output("Wrote the first 56 bytes", 3s, mark));
    EXPECT_EQ(dir.read("imovelog.txt").value_or(""), "AD" + std::string(19 + 18 + 17, 'S'));
    view.tap(XK_Escape);
    EXPECT_EQ(view.wait_for_exit(5s), 0);
}

TEST(ViewFewest, TheTrackMarksEachLockByItsExtraAndAClickOnAMarkGoesThere)
{
    const ReplayedLog replayed = replay_log(kBars, "-longboi");
    TempDir dir = make_game_dir({{"bars.log", kBars}});
    GameProcess view(dir.path(), {"-longboi", "bars.log"}, MORVAT_VIEW_BIN, kViewTitle);
    ASSERT_TRUE(
        wait_for_view(view, board_at(kBars, 0, "-longboi"), status_line(replayed, 0, kSize), kViewStartTimeout));
    // 4 extra is the worst, at full brightness; 2 extra half way up; the third lock, none.
    Image img;
    EXPECT_TRUE(view.wait_until(
        [&](const Image& i) {
            return i.pixel(mark_x(43), kMarkY) == 0xFFBF00 && i.pixel(mark_x(21), kMarkY) == 0x9F7700 &&
                   i.pixel(mark_x(60) - 1, kMarkY) == 0x404040 && i.pixel(mark_x(43), kTrackMiddleY) == 0x404040;
        },
        5s, &img))
        << rgb_hex(img.pixel(mark_x(43), kMarkY)) << " " << rgb_hex(img.pixel(mark_x(21), kMarkY));
    view.click(mark_x(43), kMarkY);
    EXPECT_TRUE(view.wait_until([&](const Image& i) { return shows_bar_text(i, "byte 43 of 60", kStatusY); }, 3s));
    view.click(mark_x(43), kTrackMiddleY); // below the marks: the part of the log under the pointer
    EXPECT_TRUE(view.wait_until([&](const Image& i) { return shows_bar_text(i, "byte 43 of 60", kStatusY); }, 3s));
    view.click(mark_x(30), kMarkY); // no mark there
    EXPECT_TRUE(view.wait_until([&](const Image& i) { return shows_bar_text(i, "byte 30 of 60", kStatusY); }, 3s));
    view.tap(XK_Escape);
    EXPECT_EQ(view.wait_for_exit(5s), 0);
}

} // namespace
} // namespace e2e
