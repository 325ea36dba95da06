// Opening a log in the replay viewer: a file it cannot read ends it before any window, with a
// message and status 1 (2 for a wrong command line); a log of a million bytes opens at once
// and goes from its end to its start within one frame.
#include "harness.h"
#include "playfield_view.h"
#include "view_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <regex>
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

TEST(ViewStart, AnUnreadableFileOrAWrongCommandLineEndsItBeforeAnyWindow) {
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

// "frame F: seek A -> B in S us, frame work W us of P us", from the -timing lines.
struct SeekTiming {
    long long micros = -1, frame_micros = -1, period_micros = -1;
};

SeekTiming timing_of_seek(const std::string& output, std::int64_t from, std::int64_t to) {
    const std::regex line("seek " + std::to_string(from) + " -> " + std::to_string(to) +
                          " in ([0-9]+) us, frame work ([0-9]+) us of ([0-9]+) us");
    std::smatch m;
    SeekTiming t;
    if (std::regex_search(output, m, line)) {
        t.micros = std::stoll(m[1]);
        t.frame_micros = std::stoll(m[2]);
        t.period_micros = std::stoll(m[3]);
    }
    return t;
}

TEST(ViewStart, AMillionByteLogSeeksFromItsEndToItsStartWithinOneFrame) {
    const std::string log = made_log({"-seed", "1", "1000000"});
    ASSERT_EQ(log.size(), 1000000u);
    const std::int64_t size = 1000000;
    const ReplayedLog replayed = replay_log(log);
    const std::int64_t last_lock = replayed.locks.back();
    TempDir dir = make_game_dir({{"big.log", log}});
    GameProcess view(dir.path(), {"-timing", "big.log"}, MORVAT_VIEW_BIN, kViewTitle);
    ASSERT_TRUE(wait_for_view(view, board_at(log, 0), status_line(replayed, 0, size), 10s));

    view.tap(XK_End);
    ASSERT_TRUE(wait_for_view(view, board_at(log, size), status_line(replayed, size, size)));
    view.tap(XK_Left);  // back: from the kept snapshot before the last lock
    ASSERT_TRUE(wait_for_view(view, board_at(log, last_lock), status_line(replayed, last_lock, size)));
    view.tap(XK_Home);
    ASSERT_TRUE(wait_for_view(view, board_at(log, 0), status_line(replayed, 0, size)));
    view.tap(XK_Escape);
    ASSERT_EQ(view.wait_for_exit(5s), 0);

    // Every seek and the whole frame it was drawn in, present included, fit in the frame's
    // 16 ms (-fps 60): the picture after the key is the next frame's, none is missed.
    for (const auto& [from, to] : {std::pair<std::int64_t, std::int64_t>{0, size}, {size, last_lock}, {last_lock, 0}}) {
        SCOPED_TRACE("seek " + std::to_string(from) + " -> " + std::to_string(to));
        const SeekTiming t = timing_of_seek(view.output(), from, to);
        ASSERT_GE(t.micros, 0) << view.output();
        EXPECT_EQ(t.period_micros, 16000);
        EXPECT_LT(t.micros, 5000);
        EXPECT_LT(t.frame_micros, t.period_micros);
    }
}

}  // namespace
}  // namespace e2e
