// Opening a log in the replay viewer: a file it cannot read ends it before any window, with a
// message and status 1 (2 for a wrong command line); a log of a million bytes opens at once
// and goes from its end to its start within one frame.
#include "harness.h"
#include "playfield_view.h"
#include "view_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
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
        {"two files", {"game.log", "game.log"}, 2, "morvat-view: only one FILE can be shown"},
        {"a frame rate of 0", {"-fps=0", "game.log"}, 2, "-fps= takes a whole number from 1 to 2147483647"},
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

// "frame F: seek A -> B in S us (CPU C us), frame work W us (CPU X us) of P us": the -timing
// lines.
struct SeekTiming {
    long long micros, cpu_micros, frame_micros, frame_cpu_micros, period_micros;
};

std::vector<SeekTiming> timings_of_seek(const std::string& output, std::int64_t from, std::int64_t to)
{
    std::vector<SeekTiming> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        long long f = 0, t = 0;
        SeekTiming timing{};
        if (std::sscanf(
                line.c_str(),
                "frame %*[0-9]: seek %lld -> %lld in %lld us (CPU %lld us), frame work %lld us (CPU %lld us) of "
                "%lld us",
                &f, &t, &timing.micros, &timing.cpu_micros, &timing.frame_micros, &timing.frame_cpu_micros,
                &timing.period_micros) == 7 &&
            f == from && t == to)
            found.push_back(timing);
    }
    return found;
}

TEST(ViewStart, AMillionByteLogSeeksFromItsEndToItsStartWithinOneFrame)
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

    // Each seek costs a small part of the 16 ms a frame has at 60 frames a second, and the
    // whole frame it was drawn in (keys, seek, the game's picture, the bar, the present) needs
    // less than those 16 ms of CPU time, all threads together: no frame need be missed. The
    // clock on the wall is only shown: on a machine shared with other work a frame may wait
    // for a core, whatever it draws.
    for (const auto& [from, to] : {std::pair<std::int64_t, std::int64_t>{0, size}, {size, last_lock}, {last_lock, 0}}) {
        SCOPED_TRACE("seek " + std::to_string(from) + " -> " + std::to_string(to));
        const std::vector<SeekTiming> timings = timings_of_seek(view.output(), from, to);
        ASSERT_EQ(timings.size(), static_cast<std::size_t>(kRounds)) << view.output();
        for (const SeekTiming& t : timings) {
            EXPECT_EQ(t.period_micros, 16000);
            EXPECT_LT(t.cpu_micros, 4000);
            EXPECT_LT(t.frame_cpu_micros, t.period_micros) << "by the clock: " << t.frame_micros << " us";
        }
    }
}

} // namespace
} // namespace e2e
