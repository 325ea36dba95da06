// No finished game in no file: what "omovelog.txt" holds after runs that recorded nothing or
// that another game overtook, and the kept games of "games/" (their names, their limit, the
// newest), without a window.
#include "game/game.h"
#include "input/input.h"
#include "rules_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace rules_test;

class FinishedGames : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        rules_messages = 0;
        spawn_block();
        char pattern[] = "/tmp/morvat-finished-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        old_dir_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        fs::current_path(old_dir_);
        fs::remove_all(dir_);
        reset_game_state();
    }

    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static void write(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Another game's log, put in place as the game puts its own: a new file renamed over the name.
    static void another_game_ends(const std::string& bytes)
    {
        write(".other", bytes);
        fs::rename(".other", "omovelog.txt");
    }
    std::set<std::string> names(const fs::path& in = ".") const
    {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(in)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }
    // write_move_log's result and what it printed.
    std::pair<int, std::string> end_game()
    {
        testing::internal::CaptureStdout();
        const int saved = write_move_log();
        return {saved, testing::internal::GetCapturedStdout()};
    }

    fs::path dir_;
    fs::path old_dir_;
};

// What the game finds at its start and what happens until its end, and what "omovelog.txt" then
// holds: a log that is there is never replaced by a run that recorded nothing, nor lost to a
// game that ended later.
TEST_F(FinishedGames, NoFinishedGameIsReplacedByNothingOrLostToAnotherGame)
{
    struct route {
        const char* name;
        const char* at_start;          // "omovelog.txt" when this game starts; nullptr for none
        const char* written_meanwhile; // another game's log, ended while this one runs; nullptr for none
        const char* commands;          // this game's
        const char* log_after;         // "omovelog.txt" at the end
        const char* kept;              // the other game's log under its own name; nullptr for none
        const char* said;              // a line that must be printed
    };
    const char* const nothing = "Nothing was recorded: \"omovelog.txt\" stays as it was.\n";
    const route routes[] = {
        {"nothing recorded over the last game", "last game", nullptr, "", "last game", nullptr, nothing},
        {"nothing recorded in a fresh directory", nullptr, nullptr, "", "", nullptr, ""},
        {"nothing recorded after another game ended", "last game", "other game", "", "other game", nullptr, nothing},
        {"a game over the last game", "last game", nullptr, "AD", "AD", nullptr, ""},
        {"a game after another game ended", "last game", "other game", "AD", "AD", "other game", "kept as"},
        {"a game after another game's first log", nullptr, "other game", "AD", "AD", "other game", "kept as"},
    };
    for (const route& r : routes) {
        SCOPED_TRACE(r.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        fs::current_path(dir_);
        reset_game_state();
        spawn_block();
        if (r.at_start != nullptr) {
            write("omovelog.txt", r.at_start);
        }
        note_move_log_at_start();
        if (r.written_meanwhile != nullptr) {
            another_game_ends(r.written_meanwhile);
        }
        run_commands(r.commands);
        const auto [saved, out] = end_game();
        EXPECT_EQ(saved, 1) << out;
        EXPECT_NE(out.find(r.said), std::string::npos) << out;
        EXPECT_EQ(read("omovelog.txt"), r.log_after);
        std::set<std::string> expected = {"omovelog.txt"};
        for (const std::string& name : names()) {
            if (name.starts_with("omovelog-")) {
                ASSERT_NE(r.kept, nullptr) << name;
                EXPECT_EQ(read(name), r.kept);
                EXPECT_NE(out.find("\"omovelog.txt\" was written by another game since this one started: it is kept "
                                   "as \"" +
                                   name + "\".\n"),
                          std::string::npos)
                    << out;
                expected.insert(name);
            }
        }
        EXPECT_EQ(names(), expected);
        EXPECT_EQ(expected.size(), r.kept != nullptr ? 2u : 1u);
    }
}

// The page plays several games in one run: a game that recorded nothing after one of its own
// writes its empty log, as the page shows the log of each game.
TEST_F(FinishedGames, AfterALogOfItsOwnARunThatRecordedNothingWritesItsEmptyLog)
{
    write("omovelog.txt", "last game");
    note_move_log_at_start();
    run_commands("AD");
    ASSERT_EQ(end_game().first, 1);
    EXPECT_EQ(read("omovelog.txt"), "AD");
    reset_game_state();
    spawn_block();
    ASSERT_EQ(end_game().first, 1);
    EXPECT_EQ(read("omovelog.txt"), "");
}

// With "games/" there, every game that recorded a command is kept in it by when it ended, and a
// run that recorded nothing keeps nothing.
TEST_F(FinishedGames, EveryFinishedGameIsKeptInGamesByWhenItEnded)
{
    fs::create_directory("games");
    note_move_log_at_start();
    ASSERT_EQ(end_game().first, 1);
    EXPECT_TRUE(names("games").empty());

    run_commands("ADC");
    const auto [saved, out] = end_game();
    ASSERT_EQ(saved, 1);
    const std::set<std::string> kept = names("games");
    ASSERT_EQ(kept.size(), 1u);
    const std::string name = *kept.begin();
    char expected[64];
    format_dated_name(expected, sizeof expected, "game", std::time(nullptr), 0);
    EXPECT_EQ(name.substr(0, 15), std::string(expected).substr(0, 15)); // game-YYYY-MM-DD
    EXPECT_EQ(read(fs::path("games") / name), "ADC");
    EXPECT_EQ(out, "Kept this game as \"games/" + name + "\".\n");
    EXPECT_EQ(newest_kept_game("games"), "games/" + name);

    // The same second again: the next name.
    ASSERT_EQ(end_game().first, 1);
    EXPECT_EQ(names("games").size(), 2u);
}

// At most kept_games_limit games are kept: the oldest go, never the one just kept, even when
// the clock was set back and its name is the oldest; files of other names stay.
TEST_F(FinishedGames, TheOldestKeptGamesGoBeyondTheLimitButNeverTheNewest)
{
    for (const int year : {1999, 2999}) {
        SCOPED_TRACE(year);
        reset_game_state();
        spawn_block();
        fs::remove_all("games");
        fs::create_directory("games");
        for (int i = 0; i < kept_games_limit; i++) {
            char name[64];
            std::snprintf(name, sizeof name, "games/game-%d-01-01-%06d.txt", year, i);
            write(name, "old");
        }
        write("games/notes.txt", "mine");
        write("games/game-2000-01-01-000000.txt.bak", "mine too");
        run_commands("S");
        const auto [saved, out] = end_game();
        ASSERT_EQ(saved, 1) << out;
        std::set<std::string> left = names("games");
        EXPECT_EQ(left.size(), static_cast<size_t>(kept_games_limit) + 2);
        EXPECT_EQ(left.count(year == 1999 ? "game-1999-01-01-000000.txt" : "game-2999-01-01-000000.txt"), 0u);
        EXPECT_EQ(left.count(year == 1999 ? "game-1999-01-01-000001.txt" : "game-2999-01-01-000001.txt"), 1u);
        EXPECT_EQ(left.count("notes.txt"), 1u);
        EXPECT_EQ(left.count("game-2000-01-01-000000.txt.bak"), 1u);
        const std::string just_kept = out.substr(out.find("games/"), out.find("\".") - out.find("games/"));
        EXPECT_EQ(read(just_kept), "S") << out;
    }
}

// The newest is by the time in the name, then by its "-N": "-10" after "-9".
TEST_F(FinishedGames, TheNewestKeptGameGoesByTimeThenByItsNumber)
{
    fs::create_directory("games");
    EXPECT_EQ(newest_kept_game("games"), "");
    EXPECT_EQ(newest_kept_game("no such directory"), "");
    for (const char* name :
         {"game-2026-12-16-063000.txt", "game-2026-12-16-063000-9.txt", "game-2026-12-16-063000-10.txt",
          "game-2025-12-31-235959-99.txt", "game-2027-01-01-000000.txt.part", "game-2027-01-01-000000-0.txt",
          "game-2027-01-01-00000x.txt", "game-2027-01-01-000000-.txt", "zzz.txt"}) {
        write(fs::path("games") / name, "S");
    }
    EXPECT_EQ(newest_kept_game("games"), "games/game-2026-12-16-063000-10.txt");
}

} // namespace
