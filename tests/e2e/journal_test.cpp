// The recovery journal in the real game: a game killed at any moment leaves exactly the
// commands carried out so far (loads included), and the next start recovers them; a journal
// that cannot be made changes nothing else; a normal end leaves no trace of it.
#include "harness.h"
#include "playfield_view.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2e {
namespace {

constexpr const char* kJournal = "unsaved-movelog.txt";
constexpr const char* kEndMessages = "End of file reached.\nNow use keyboard input.\n";

// A made-up game of `count` commands in which every command takes effect, so a replay
// records it again, byte for byte.
std::string generated_game(int count, int seed)
{
    TempDir gen = make_game_dir();
    run_tool(gen.path(), MORVAT_MAKE_LOG_BIN, {"-seed", std::to_string(seed), std::to_string(count), "game.log"});
    return gen.read("game.log").value_or("");
}

// The names in a directory.
std::set<std::string> names_in(const TempDir& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    return names;
}

// Waits until the file holds `text`; returns what it holds last.
std::string wait_for_file(const TempDir& dir, const std::string& name, const std::string& text, Ms timeout)
{
    std::string now;
    wait_for_state(
        [&] {
            now = dir.read(name).value_or("(missing)");
            return now == text;
        },
        timeout);
    return now;
}

// Waits, while the replay runs, for the journal to hold some of the game; returns what it
// held then ("(missing)" or "" when the game ended first or nothing came).
std::string wait_for_journal_during_replay(GameProcess& game, const TempDir& dir)
{
    std::string journal;
    wait_for_state(
        [&] {
            journal = dir.read(kJournal).value_or("(missing)");
            return !(journal.empty() || journal == "(missing)") ||
                   game.output().find(kEndMessages) != std::string::npos;
        },
        30s);
    EXPECT_FALSE(journal.empty() || journal == "(missing)") << "no journal while the game replayed";
    return journal;
}

TEST(RecoveryJournal, AGameKilledInTheMiddleOfAFastReplayIsRecoveredAtTheNextStart)
{
    const std::string input = generated_game(100000, 11);
    ASSERT_EQ(input.size(), 100000u);
    std::random_device seed;
    std::mt19937 random(seed());
    for (int round = 0; round < 2; ++round) {
        const int wait_ms = std::uniform_int_distribution<int>(300, 2500)(random);
        SCOPED_TRACE("killed " + std::to_string(wait_ms) + " ms into the replay");
        TempDir dir = make_game_dir({{"imovelog.txt", input}});
        std::string journal;
        {
            GameProcess game(dir.path(), {"-fps=2000"});
            ASSERT_TRUE(game.enter_game());
            wait_for_journal_during_replay(game, dir); // the game has begun to carry it out
            std::this_thread::sleep_for(Ms(wait_ms));
            game.kill();
            journal = dir.read(kJournal).value_or("(missing)");
        }
        // Exactly the commands carried out until the kill: the start of the replayed game, no
        // byte missing or extra inside a frame's write.
        ASSERT_FALSE(journal.empty());
        ASSERT_LT(journal.size(), input.size());
        EXPECT_EQ(input.substr(0, journal.size()), journal) << "the journal is no start of the game";

        std::filesystem::remove(dir.path() / "imovelog.txt");
        GameProcess next(dir.path());
        ASSERT_TRUE(next.wait_for_output("Recovered ", 5s));
        next.window();
        const std::string out = next.output();
        const std::string said =
            "Recovered " + std::to_string(journal.size()) + " commands of an unfinished game into \"recovered-movelog-";
        const std::size_t at = out.find(said);
        ASSERT_NE(at, std::string::npos) << out;
        // recovered-movelog-YYYY-MM-DD-HHMMSS.txt, then the end of the line
        const std::size_t stamp = at + said.size();
        const std::string name = out.substr(stamp - 18, 18 + 17 + 4);
        const std::string rest = ".txt\" (copy it to imovelog.txt to replay it).\n";
        EXPECT_EQ(out.substr(stamp + 17, rest.size()), rest) << out;
        EXPECT_EQ(name.find_first_not_of("0123456789-", 18), 35u) << name;
        EXPECT_EQ(dir.read(name), journal);
        EXPECT_FALSE(dir.read(kJournal)); // renamed, and the new game is still on its title screen
        ASSERT_TRUE(next.enter_game());
        next.tap(XK_Left);
        EXPECT_EQ(escape_and_read_log(next, dir, 5s), "A");
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"font", "omovelog.txt", name}));
    }
}

// A power cut leaves the journal cut short at any byte (its commands are appended and synced,
// never rewritten). At the next start each such prefix, the empty one included, is recovered as
// exactly those commands, and the game starts and ends as usual with status 0.
TEST(RecoveryJournal, AJournalCutAtEveryByteIsRecoveredAsExactlyThatPrefix)
{
    // The journal of a real game, killed once the journal holds the whole replay.
    const std::string input = generated_game(48, 5);
    std::string journal;
    {
        TempDir dir = make_game_dir({{"imovelog.txt", input}});
        GameProcess game(dir.path(), {"-fps=600"});
        ASSERT_TRUE(game.enter_game());
        ASSERT_TRUE(game.wait_for_output(kEndMessages, 30s));
        journal = wait_for_file(dir, kJournal, input, 5s);
        game.kill();
    }
    ASSERT_EQ(journal, input);
    for (std::size_t cut = 0; cut <= journal.size(); ++cut) {
        SCOPED_TRACE("the journal cut at byte " + std::to_string(cut));
        TempDir dir = make_game_dir({{kJournal, journal.substr(0, cut)}});
        GameProcess game(dir.path());
        game.window();
        // The title is drawn once start-up, the recovery with it, is done.
        ASSERT_TRUE(
            game.wait_until([](const Image& img) { return picture_checks::lit_pixels(view_of(img)) > 0; }, 10s));
        ASSERT_EQ(::kill(game.pid(), SIGTERM), 0);
        EXPECT_EQ(game.wait_for_exit(5s), 0);
        std::set<std::string> recovered;
        for (const std::string& name : names_in(dir))
            if (name.starts_with("recovered-movelog-"))
                recovered.insert(name);
        EXPECT_FALSE(dir.read(kJournal)) << "the journal is still there";
        if (cut == 0) {
            EXPECT_TRUE(recovered.empty()) << "an empty journal was recovered";
            continue;
        }
        ASSERT_EQ(recovered.size(), 1u) << game.output();
        EXPECT_EQ(dir.read(*recovered.begin()), journal.substr(0, cut));
        EXPECT_NE(game.output().find("Recovered " + std::to_string(cut) + " commands of an unfinished game into \"" +
                                     *recovered.begin() + "\""),
                  std::string::npos)
            << game.output();
    }
}

// Slots saved and loaded with the keys while a fast replay runs. Once everything has come to
// rest the game is stopped: its journal then is what a kill would leave, and when it goes on
// and ends with Esc it writes the log it would have written at the kill.
TEST(RecoveryJournal, AfterLoadsDuringAReplayTheJournalIsTheLogTheGameWouldWrite)
{
    const std::string input = generated_game(400, 3);
    TempDir dir = make_game_dir({{"imovelog.txt", input}});
    GameProcess game(dir.path(), {"-fps=100"});
    ASSERT_TRUE(game.enter_game());
    const std::vector<std::pair<KeySym, Ms>> keys = {
        {XK_1, 0ms}, {XK_i, 300ms},   {XK_Left, 0ms},    {XK_2, 0ms}, {XK_i, 400ms}, {XK_p, 300ms}, {XK_1, 0ms},
        {XK_p, 0ms}, {XK_Right, 0ms}, {XK_Right, 200ms}, {XK_2, 0ms}, {XK_p, 0ms},   {XK_c, 0ms},
    };
    for (const auto& [key, pause] : keys) {
        game.tap(key);
        std::this_thread::sleep_for(pause);
    }
    ASSERT_TRUE(game.wait_for_output(kEndMessages, 20s));
    EXPECT_TRUE(game.wait_for_output("State 1 loaded\n", 1s));
    EXPECT_TRUE(game.wait_for_output("State 2 loaded\n", 1s));
    std::this_thread::sleep_for(300ms);

    ASSERT_EQ(::kill(game.pid(), SIGSTOP), 0);
    const std::string journal = dir.read(kJournal).value_or("(missing)");
    ASSERT_EQ(::kill(game.pid(), SIGCONT), 0);
    const std::string log = escape_and_read_log(game, dir, 5s);
    EXPECT_LT(log.size(), input.size()); // the loads dropped commands
    EXPECT_EQ(journal, log);
}

// A load followed within one frame by as many commands as it dropped leaves the log as long
// as before with other characters; a load with fewer after it cuts the journal back. A kill
// then leaves in the journal what "omovelog.txt" would have held.
TEST(RecoveryJournal, AKilledGameLeavesTheLogAfterLoadsThatKeptOrCutItsLength)
{
    TempDir dir = make_game_dir({{"imovelog.txt", "SSSS"}});
    GameProcess game(dir.path(), {"-fps=2"}); // half a second a frame: room for keys in one frame
    ASSERT_TRUE(game.enter_game(10s));
    ASSERT_TRUE(game.wait_for_output(kEndMessages, 5s));
    ASSERT_TRUE(wait_for_board(game, i_lying(3, 5), filled, 3s));
    game.tap(XK_1);
    game.tap(XK_i); // slot 1: SSSS
    for (KeySym k : {XK_Left, XK_Left, XK_Left})
        game.tap(k);
    ASSERT_TRUE(wait_for_board(game, i_lying(0, 5), filled, 3s));
    ASSERT_EQ(wait_for_file(dir, kJournal, "SSSSAAA", 2s), "SSSSAAA");

    // Load and three moves, pressed at once: the same length, other characters. (No key twice:
    // SDL may drop a second press of a key in the same instant as the first.)
    for (KeySym k : {XK_p, XK_Right, XK_Up, XK_Down}) {
        game.press(k);
        game.release(k);
    }
    ASSERT_TRUE(wait_for_board(game, i_lying(4, 5), filled, 3s));
    EXPECT_EQ(wait_for_file(dir, kJournal, "SSSSDWS", 2s), "SSSSDWS");

    // Save, hold and two moves of the T, then a load and one move.
    game.tap(XK_i);
    for (KeySym k : {XK_c, XK_Down, XK_Down})
        game.tap(k);
    ASSERT_EQ(wait_for_file(dir, kJournal, "SSSSDWSCSS", 3s), "SSSSDWSCSS");
    game.tap(XK_p);
    game.tap(XK_Left);
    ASSERT_TRUE(wait_for_board(game, i_lying(3, 5), filled, 3s));
    const std::string journal = wait_for_file(dir, kJournal, "SSSSDWSA", 2s);
    game.kill();
    EXPECT_EQ(dir.read(kJournal), "SSSSDWSA") << "before the kill: " << journal;
}

// As root every directory is writable, so a directory in the journal's place makes it
// impossible. That is said once; the game plays and writes its log as always.
TEST(RecoveryJournal, ThatCannotBeMadeIsReportedOnceAndTheGameGoesOn)
{
    TempDir dir = make_game_dir();
    std::filesystem::create_directory(dir.path() / kJournal);
    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    const std::string message =
        "Journal \"unsaved-movelog.txt\" could not be created: Is a directory. The game goes on without it.\n";
    ASSERT_TRUE(game.wait_for_output(message, 3s));
    game.tap(XK_Left);
    game.tap(XK_Right);
    game.tap(XK_c);
    ASSERT_TRUE(game.wait_for_pixel(460 + 4 * 36 + 18, 18, kMagenta, 3s));
    EXPECT_EQ(escape_and_read_log(game, dir, 5s), "ADC");
    const std::string out = game.output();
    EXPECT_EQ(out.find(message), out.rfind(message));
    EXPECT_EQ(out.find("Recovered"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / kJournal));
}

// "omovelog.txt" on a full disk: the journal stays, the game says where its commands are, and
// the next start recovers them.
TEST(RecoveryJournal, StaysWhenTheMoveLogCannotBeWrittenAndIsRecoveredNextTime)
{
    TempDir dir = make_game_dir({{"imovelog.txt", "SSS"}});
    std::filesystem::create_symlink("/dev/full", dir.path() / "omovelog.txt");
    {
        GameProcess game(dir.path());
        ASSERT_TRUE(game.enter_game());
        ASSERT_TRUE(game.wait_for_output(kEndMessages, 3s));
        game.tap(XK_Left);
        ASSERT_TRUE(wait_for_board(game, i_lying(2, 4), filled, 3s));
        const std::size_t at_exit = game.mark();
        game.tap(XK_Escape);
        EXPECT_EQ(game.wait_for_exit(5s), 3);
        EXPECT_TRUE(game.wait_for_output(
            "Failed to write file \"omovelog.txt\": No space left on device.\nThe 4 commands of this game are "
            "kept in \"unsaved-movelog.txt\" (copy it to imovelog.txt to replay them).\n",
            1s, at_exit));
    }
    EXPECT_EQ(dir.read(kJournal), "SSSA");
    std::filesystem::remove(dir.path() / "omovelog.txt");
    GameProcess next(dir.path());
    EXPECT_TRUE(next.wait_for_output("Recovered 4 commands of an unfinished game into \"recovered-movelog-", 5s));
    EXPECT_FALSE(dir.read(kJournal));
}

// The journal is kept during the game, and a game ended with Esc leaves only what it left
// before there was a journal: the same "omovelog.txt", byte for byte the replayed game.
TEST(RecoveryJournal, ANormalEndLeavesNoJournalAndTheSameMoveLog)
{
    const std::string input = generated_game(1500, 5);
    TempDir dir = make_game_dir({{"imovelog.txt", input}});
    GameProcess game(dir.path(), {"-fps=1000"});
    ASSERT_TRUE(game.enter_game());
    const std::string during = wait_for_journal_during_replay(game, dir);
    EXPECT_EQ(input.substr(0, during.size()), during);
    // A loaded machine runs far fewer than 1000 frames a second: the bound is generous.
    ASSERT_TRUE(game.wait_for_output(kEndMessages, 120s));
    EXPECT_EQ(wait_for_file(dir, kJournal, input, 2s).size(), input.size());
    EXPECT_EQ(escape_and_read_log(game, dir, 5s), input);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"font", "imovelog.txt", "omovelog.txt"}));
}

} // namespace
} // namespace e2e
