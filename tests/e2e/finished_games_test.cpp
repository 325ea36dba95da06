// No finished game in no file, as a player meets it: a run that plays nothing leaves the last
// game's log, two games in one directory both keep theirs, the installed game's "games/" keeps
// every game, and the signals the shell left ignored stay ignored.
#include "harness.h"
#include "playfield_view.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <set>
#include <string>

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

void wait_for_title(GameProcess& game)
{
    game.window();
    ASSERT_TRUE(game.wait_until([](const Image& img) { return picture_checks::lit_pixels(view_of(img)) > 0; }, 10s));
}

// Every way out of a run that recorded no command: the last game's log stays as it was, which
// is said, and the status is 0; where there is none, the empty log is written as always.
TEST(FinishedGames, ARunThatPlaysNothingLeavesTheLastGamesLog)
{
    struct way_out {
        const char* name;
        int signal; // 0: Esc to begin, Esc again to end
    };
    const way_out ways[] = {
        {"Esc twice", 0},
        {"SIGINT on the title screen", SIGINT},
        {"SIGTERM on the title screen", SIGTERM},
        {"SIGHUP on the title screen", SIGHUP},
    };
    for (const way_out& way : ways) {
        for (const bool fresh : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (fresh ? ", in a fresh directory" : ", after a game"));
            TempDir dir = fresh ? make_game_dir() : make_game_dir({{"omovelog.txt", "the last game"}});
            GameProcess game(dir.path());
            wait_for_title(game);
            if (way.signal == 0) {
                game.tap(XK_Escape);
                ASSERT_TRUE(game.wait_for_pixel(430, 300, kWallGrey, 5s));
                game.tap(XK_Escape);
            } else {
                ASSERT_EQ(::kill(game.pid(), way.signal), 0);
            }
            EXPECT_EQ(game.wait_for_exit(5s), 0);
            EXPECT_EQ(dir.read("omovelog.txt"), fresh ? "" : "the last game");
            const bool said =
                game.output().find("Nothing was recorded: \"omovelog.txt\" stays as it was.\n") != std::string::npos;
            EXPECT_EQ(said, !fresh) << game.output();
            EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"font", "omovelog.txt"}));
        }
    }
}

// Two games in one directory: the one that ends first writes "omovelog.txt"; the other, ending
// later, keeps that file under the time it was written, says so, and then writes its own.
TEST(FinishedGames, TwoGamesInOneDirectoryBothKeepTheirLogs)
{
    TempDir dir = make_game_dir({{"omovelog.txt", "an older game"}});
    GameProcess first(dir.path());
    ASSERT_TRUE(first.enter_game());
    first.tap(XK_Left);
    ASSERT_TRUE(wait_for_board(first, i_lying(2, 1), filled, 10s));

    GameProcess second(dir.path());
    ASSERT_TRUE(second.enter_game());
    second.tap(XK_Right);
    ASSERT_TRUE(wait_for_board(second, i_lying(4, 1), filled, 10s));
    EXPECT_EQ(escape_and_read_log(second, dir, 5s), "D");

    first.tap(XK_Left);
    ASSERT_TRUE(wait_for_board(first, i_lying(1, 1), filled, 10s));
    const std::size_t at_exit = first.mark();
    EXPECT_EQ(escape_and_read_log(first, dir, 5s), "AA");
    std::string kept;
    for (const std::string& name : names_in(dir.path()))
        if (name.starts_with("omovelog-"))
            kept = name;
    ASSERT_FALSE(kept.empty()) << first.output();
    EXPECT_EQ(dir.read(kept), "D");
    EXPECT_TRUE(
        first.wait_for_output("\"omovelog.txt\" was written by another game since this one started: it is "
                              "kept as \"" +
                                  kept + "\".\n",
                              1s, at_exit));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"font", "omovelog.txt", kept}));
}

// With "games/" in its directory, as the launcher makes it, the game keeps every game there.
TEST(FinishedGames, WithAGamesDirectoryEveryGameIsKeptThere)
{
    TempDir dir = make_game_dir();
    fs::create_directory(dir.path() / "games");
    for (const char* keys : {"A", "DD"}) {
        GameProcess game(dir.path());
        ASSERT_TRUE(game.enter_game());
        for (const char* key = keys; *key != '\0'; ++key) {
            game.tap(*key == 'A' ? XK_Left : XK_Right);
            ASSERT_TRUE(
                wait_for_board(game, i_lying(*key == 'A' ? 2 : 4 + static_cast<int>(key - keys), 1), filled, 10s));
        }
        const std::size_t at_exit = game.mark();
        EXPECT_EQ(escape_and_read_log(game, dir, 5s), keys);
        EXPECT_TRUE(game.wait_for_output("Kept this game as \"games/game-", 1s, at_exit));
    }
    std::set<std::string> kept_logs;
    for (const std::string& name : names_in(dir.path() / "games"))
        kept_logs.insert(read_file(dir.path() / "games" / name));
    EXPECT_EQ(kept_logs, (std::set<std::string>{"A", "DD"}));
}

// Started with SIGHUP, SIGINT and SIGQUIT ignored (nohup, a script's background job), the game
// lives through them; SIGTERM, left to it, still ends it the usual way. The viewer alike.
TEST(FinishedGames, SignalsIgnoredAtTheStartStayIgnored)
{
    TempDir dir = make_game_dir();
    GameProcess game(dir.path(), {"-c", "trap '' HUP INT QUIT; exec \"$0\"", MORVAT_GAME_BIN}, "/bin/sh", kWindowTitle);
    ASSERT_TRUE(game.enter_game());
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT})
        ASSERT_EQ(::kill(game.pid(), signal), 0); // an ignored signal is dropped as it is sent
    game.tap(XK_Left);
    ASSERT_TRUE(wait_for_board(game, i_lying(2, 1), filled, 10s));
    ASSERT_EQ(::kill(game.pid(), SIGTERM), 0);
    EXPECT_EQ(game.wait_for_exit(5s), 0);
    EXPECT_TRUE(game.wait_for_output("SIGTERM received! This program will close!\n", 1s));
    EXPECT_EQ(game.output().find("SIGHUP received"), std::string::npos) << game.output();
    EXPECT_EQ(dir.read("omovelog.txt"), "A");

    // The viewer too: SDL turns SIGINT and SIGTERM into a quit only where they were left to it.
    dir.write("game.log", "SSS");
    GameProcess view(dir.path(), {"-c", "trap '' HUP INT TERM; exec \"$0\" game.log", MORVAT_VIEW_BIN}, "/bin/sh",
                     "Morvat Quob replay viewer");
    ASSERT_TRUE(view.wait_for_output("Opened \"game.log\": 3 bytes", 15s));
    view.window();
    for (const int signal : {SIGHUP, SIGINT, SIGTERM})
        ASSERT_EQ(::kill(view.pid(), signal), 0);
    view.tap(XK_End);
    view.tap(XK_b); // the viewer still takes keys: B writes the three bytes
    ASSERT_TRUE(view.wait_for_output("Wrote the first 3 bytes of \"game.log\"", 5s));
    view.tap(XK_Escape);
    EXPECT_EQ(view.wait_for_exit(5s), 0);
}

} // namespace
} // namespace e2e
