// The replay viewer with input it cannot take and files it cannot write: a log without end or
// longer than any move log is refused before a window opens, B on a full disk writes nothing and
// says why, and the game's clash message never reaches the viewer's output.
#include "harness.h"
#include "playfield_view.h"
#include "view_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const TempDir& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    return names;
}

// /dev/zero under a memory limit, and a file of 2^31 bytes (sparse: it takes no room): each a
// message and status 1, no window and no abort.
TEST(ViewFiles, ALogWithoutEndOrLongerThanAMoveLogIsRefused)
{
    TempDir dir = make_game_dir();
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer's own allocator cannot live under a memory limit
    {
        GameProcess view(dir.path(), {"--as=400000000", MORVAT_VIEW_BIN, "/dev/zero"}, "/usr/bin/prlimit", kViewTitle);
        EXPECT_EQ(view.wait_for_exit(60s), 1);
        EXPECT_TRUE(view.wait_for_output("morvat-view: cannot read \"/dev/zero\": not enough memory (", 1s));
    }
#endif
    fs::resize_file(dir.write("huge.log", ""), std::uintmax_t{1} << 31);
    GameProcess view(dir.path(), {"huge.log"}, MORVAT_VIEW_BIN, kViewTitle);
    EXPECT_EQ(view.wait_for_exit(10s), 1);
    EXPECT_TRUE(
        view.wait_for_output("morvat-view: \"huge.log\" is longer than a move log can be (2147483647 bytes)\n", 1s));
}

// A file size limit fails B's write as a full disk does: no "imovelog.txt", nothing beside it,
// the reason on the bar and on stdout, and the viewer goes on (to end with status 1).
TEST(ViewFiles, BOnAFullDiskWritesNothingAndSaysWhy)
{
    const std::string log = made_log({"-seed", "5", "300"});
    const auto size = static_cast<std::int64_t>(log.size());
    const ReplayedLog replayed = replay_log(log);
    TempDir dir = make_game_dir({{"game.log", log}});
    GameProcess view(dir.path(), {"--fsize=100", MORVAT_VIEW_BIN, "game.log"}, "/usr/bin/prlimit", kViewTitle);
    ASSERT_TRUE(wait_for_view(view, board_at(log, 0), status_line(replayed, 0, size), kViewStartTimeout));
    view.tap(XK_End);
    ASSERT_TRUE(wait_for_view(view, board_at(log, size), status_line(replayed, size, size)));
    const std::size_t mark = view.mark();
    view.tap(XK_b);
    EXPECT_TRUE(view.wait_for_output("Could not write imovelog.txt: File too large\n", 3s, mark));
    EXPECT_TRUE(view.wait_until(
        [](const Image& i) {
            return static_cast<bool>(shows_bar_text(i, "Could not write imovelog.txt: File too large", kMessageY));
        },
        3s));
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"font", "game.log"}));
    view.tap(XK_Escape);
    EXPECT_EQ(view.wait_for_exit(5s), 1); // a B that could not write its log is a failure of the run
}

// A block spawned onto the stack: the game says "Error: Block in Way" in every frame, the viewer
// shows the clash and says nothing of it.
TEST(ViewFiles, AToppedOutStackIsShownWithoutTheGamesClashMessage)
{
    const std::string log(300, 'S');
    const ReplayedLog replayed = replay_log(log);
    TempDir dir = make_game_dir({{"topped.log", log}});
    GameProcess view(dir.path(), {"topped.log"}, MORVAT_VIEW_BIN, kViewTitle);
    ASSERT_TRUE(wait_for_view(view, board_at(log, 0), status_line(replayed, 0, 300), kViewStartTimeout));
    view.tap(XK_End);
    ASSERT_TRUE(wait_for_view(view, board_at(log, 300), status_line(replayed, 300, 300)));
    view.tap(XK_Escape);
    EXPECT_EQ(view.wait_for_exit(5s), 0);
    EXPECT_EQ(view.output().find("Block in Way"), std::string::npos) << view.output();
}

} // namespace
} // namespace e2e
