// "Play on from here": B in the replay viewer writes the log up to the position shown; the
// game, started in that directory, replays it to the same playfield and then takes the keys.
// A file already there is never replaced.
#include "harness.h"
#include "playfield_view.h"
#include "view_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace e2e {
namespace {

TEST(ViewPlayOn, BWritesTheLogUpToThePositionShownAndTheGamePlaysOnFromThere)
{
    const std::string log = made_log({"-tgirl", "-seed", "11", "300"});
    const auto size = static_cast<std::int64_t>(log.size());
    const ReplayedLog replayed = replay_log(log, "-tgirl");
    ASSERT_GE(replayed.locks.size(), 4u);
    TempDir dir = make_game_dir({{"game.log", log}});

    GameProcess view(dir.path(), {"-tgirl", "game.log"}, MORVAT_VIEW_BIN, kViewTitle);
    ASSERT_TRUE(wait_for_view(view, board_at(log, 0, "-tgirl"), status_line(replayed, 0, size), kViewStartTimeout));
    const std::int64_t here = replayed.locks[3] - 2; // the fourth block, two bytes before it locks
    const Board shown = board_at(log, here, "-tgirl");
    for (int i = 0; i < 4; ++i)
        view.tap(XK_Right);
    view.tap(XK_comma);
    view.tap(XK_comma);
    ASSERT_TRUE(wait_for_view(view, shown, status_line(replayed, here, size)));

    const std::string at = std::to_string(here);
    std::size_t mark = view.mark();
    view.tap(XK_b);
    EXPECT_TRUE(view.wait_for_output("Wrote the first " + at +
                                         " bytes of \"game.log\" to \"imovelog.txt\". To play on "
                                         "from byte " +
                                         at + ", start the game in this directory (morvat-quob -tgirl)",
                                     3s, mark));
    Image img;
    EXPECT_TRUE(view.wait_until(
        [&](const Image& i) {
            return static_cast<bool>(shows_bar_text(
                i, "Wrote imovelog.txt: run morvat-quob -tgirl here to play on from byte " + at, kMessageY));
        },
        3s, &img));
    EXPECT_EQ(dir.read("imovelog.txt"), log.substr(0, here));

    // Again, a byte further: imovelog.txt stays, the log goes to a new file, twice.
    view.tap(XK_period);
    const std::string next = std::to_string(here + 1);
    for (const std::string& name : {"playon-" + next + ".txt", "playon-" + next + "-2.txt"}) {
        mark = view.mark();
        view.tap(XK_b);
        EXPECT_TRUE(view.wait_for_output("\"imovelog.txt\" is there already and stays as it is. Wrote the first " +
                                             next + " bytes of \"game.log\" to \"" + name + "\".",
                                         3s, mark));
        EXPECT_EQ(dir.read(name), log.substr(0, here + 1));
    }
    EXPECT_EQ(dir.read("imovelog.txt"), log.substr(0, here));
    view.tap(XK_Escape);
    EXPECT_EQ(view.wait_for_exit(5s), 0);

    // The game replays imovelog.txt to the position the viewer showed, then the keys steer.
    GameProcess game(dir.path(), {"-tgirl"});
    ASSERT_TRUE(game.enter_game());
    ASSERT_TRUE(game.wait_for_output("End of file reached.\nNow use keyboard input.\n", 10s));
    EXPECT_TRUE(wait_for_board(game, shown));
    game.tap(XK_c); // hold: always takes effect, and puts a block back at the top
    const Board held = board_at(log.substr(0, here) + "C", here + 1, "-tgirl");
    ASSERT_NE(held, shown);
    EXPECT_TRUE(wait_for_board(game, held));
    EXPECT_EQ(escape_and_read_log(game, dir), log.substr(0, here) + "C");
}

} // namespace
} // namespace e2e
