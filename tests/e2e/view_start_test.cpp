// Opening a log in the replay viewer: a file it cannot read ends it before any window, with a
// message and status 1 (2 for a wrong command line); a log of a million bytes opens at once
// and each key goes to its position, however far, in the frame that read it.
#include "harness.h"
#include "playfield_view.h"
#include "view_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {
namespace {

struct RefusedStart {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
};

TEST(ViewStart, AnUnreadableFileOrAWrongCommandLineEndsItBeforeAnyWindow)
{
    const RefusedStart cases[] = {
        {"no omovelog.txt, the default", {}, 1, "morvat-view: cannot open \"omovelog.txt\": No such file or directory"},
        {"a missing file", {"gone.log"}, 1, "morvat-view: cannot open \"gone.log\": No such file or directory"},
        {"a directory", {"folder"}, 1, "morvat-view: cannot read \"folder\": Is a directory"},
        {"an unknown option", {"-fast", "game.log"}, 2, "morvat-view: unknown option \"-fast\""},
        {"two files", {"game.log", "game.log"}, 2, "morvat-view: one FILE only, not also \"game.log\""},
        {"a frame rate of 0",
         {"-fps=0", "game.log"},
         2,
         "morvat-view: -fps= needs frames a second from 1 to 2147483647, not \"0\""},
        {"a frame rate of letters, which the game would let pass",
         {"-fps=abc", "game.log"},
         2,
         "morvat-view: -fps= needs frames a second from 1 to 2147483647, not \"abc\"\nusage: morvat-view ["},
    };
    for (const RefusedStart& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir = make_game_dir({{"game.log", "SSS"}});
        std::filesystem::create_directory(dir.path() / "folder");
        GameProcess view(dir.path(), c.args, MORVAT_VIEW_BIN, kViewTitle);
        EXPECT_EQ(view.wait_for_exit(5s), c.status);
        EXPECT_NE(view.output().find(c.message), std::string::npos) << view.output();
        EXPECT_EQ(view.output().find("Loading font"), std::string::npos) << "it went on to draw";
    }
}

TEST(ViewStart, AMillionByteLogGoesFromItsStartToItsEndAndBackAKeyAFrame)
{
    const std::string log = made_log({"-seed", "1", "1000000"});
    ASSERT_EQ(log.size(), 1000000u);
    const std::int64_t size = 1000000;
    const ReplayedLog replayed = replay_log(log);
    const std::int64_t last_lock = replayed.locks.back();
    TempDir dir = make_game_dir({{"big.log", log}});
    GameProcess view(dir.path(), {"-timing", "big.log"}, MORVAT_VIEW_BIN, kViewTitle);
    ASSERT_TRUE(wait_for_view(view, board_at(log, 0), status_line(replayed, 0, size), kViewStartTimeout));

    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        view.tap(XK_End);
        ASSERT_TRUE(wait_for_view(view, board_at(log, size), status_line(replayed, size, size)));
        view.tap(XK_Left); // back: from the kept snapshot before the last lock
        ASSERT_TRUE(wait_for_view(view, board_at(log, last_lock), status_line(replayed, last_lock, size)));
        view.tap(XK_Home);
        ASSERT_TRUE(wait_for_view(view, board_at(log, 0), status_line(replayed, 0, size)));
    }
    view.tap(XK_Escape);
    ASSERT_EQ(view.wait_for_exit(5s), 0);

    // Every key went to its position in the frame that read it: one -timing line each, from
    // where the viewer was to where the key asked, however far apart in the log. How long such
    // a frame takes is the benchmark's figure (bench/view_bench.sh), not a test's.
    const std::vector<SeekLine> seeks = seek_lines(view.output());
    ASSERT_EQ(seeks.size(), static_cast<std::size_t>(3 * kRounds)) << view.output();
    const std::int64_t rounds_path[] = {0, size, last_lock, 0};
    for (std::size_t i = 0; i < seeks.size(); ++i) {
        SCOPED_TRACE("seek " + std::to_string(i));
        EXPECT_EQ(seeks[i].from, rounds_path[i % 3]);
        EXPECT_EQ(seeks[i].to, rounds_path[i % 3 + 1]);
        EXPECT_EQ(seeks[i].period_micros, 16000);
    }
}

} // namespace
} // namespace e2e
