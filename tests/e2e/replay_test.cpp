// The move log files in the real game: "imovelog.txt" replayed one byte per frame from the
// game loop's first frame, "omovelog.txt" written at exit, and what happens when either
// file is missing, empty, odd or unwritable.
#include "harness.h"
#include "playfield_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace e2e {
namespace {

constexpr const char* kOpenedMessages =
    "input file \"imovelog.txt\" is opened.\n"
    "Will read commands from this file before keyboard. \"imovelog.txt\".\n";
constexpr const char* kNoFileMessages =
    "Failed to open input file \"imovelog.txt\".\n"
    "This is not an error. It just means input is keyboard only. \"imovelog.txt\".\n";
constexpr const char* kEndMessages = "End of file reached.\nNow use keyboard input.\n";

// The playfield, read one centre pixel a cell, comes to show `expected`.
bool shows(GameProcess& game, const Board& expected, Ms timeout)
{
    return game.wait_until([&](const Image& img) { return board_on_screen(img) == expected; }, timeout);
}

// Waits until the playfield shows `expected`. `changed_after` receives a time before which
// the screen did not show it yet: when the last screenshot without it was begun. With the
// time a state was first seen (after its screenshot), it bounds the time between two states
// from below, however late the screenshots of a loaded machine come.
bool shows(GameProcess& game, const Board& expected, Ms timeout, std::chrono::steady_clock::time_point& changed_after)
{
    auto next_shot_begins_after = std::chrono::steady_clock::now();
    changed_after = next_shot_begins_after;
    return game.wait_until(
        [&](const Image& img) {
            const bool seen = board_on_screen(img) == expected;
            if (!seen)
                changed_after = next_shot_begins_after;
            next_shot_begins_after = std::chrono::steady_clock::now();
            return seen;
        },
        timeout);
}

// The playfield once nothing changes any more (no replay, no keys on their way).
Board settled_board(GameProcess& game)
{
    Board last = board_on_screen(game.screenshot());
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(150ms);
        Board now = board_on_screen(game.screenshot());
        if (now == last)
            return now;
        last = now;
    }
    ADD_FAILURE() << "the playfield never settled";
    return last;
}

std::size_t count_of(const std::string& text, const std::string& needle)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

TEST(ReplayFile, ThreeDownMovesBringTheIBlockDownThreeRowsAndStartTheNewLog)
{
    TempDir dir = make_game_dir({{"imovelog.txt", "SSS"}});
    GameProcess game(dir.path());
    EXPECT_TRUE(game.wait_for_output(kOpenedMessages, 5s));

    // The title screen replays nothing: the file waits for the game loop.
    game.window();
    ASSERT_TRUE(game.wait_until([](const Image& img) { return picture_checks::lit_pixels(view_of(img)) > 0; }, 5s));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(game.output().find("End of file"), std::string::npos);

    const std::size_t before_game = game.mark();
    ASSERT_TRUE(game.enter_game());
    EXPECT_TRUE(game.wait_for_output(kEndMessages, 5s, before_game));
    EXPECT_TRUE(shows(game, i_lying(3, 4), 3s));

    // The keyboard takes over and its commands follow the replayed ones in the log.
    game.tap(XK_Right);
    EXPECT_TRUE(shows(game, i_lying(4, 4), 3s));
    EXPECT_EQ(escape_and_read_log(game, dir, 5s), "SSSD");
    EXPECT_EQ(count_of(game.output(), "End of file reached."), 1u);
    EXPECT_EQ(dir.read("imovelog.txt"), "SSS"); // the input file is only read
}

// A game played with keys (moves, blocked moves, turns, holds, locks and markers) and then
// replayed with no keys at all in a second run with the same block option: the replay
// reaches the same playfield and writes the same log.
TEST(ReplayFile, AGamePlayedWithKeysReplaysToTheSamePlayfieldAndTheSameLog)
{
    const std::vector<KeySym> down19(19, XK_Down);
    std::vector<KeySym> keys = {XK_x, XK_Left, XK_Left, XK_bracketleft};
    keys.insert(keys.end(), down19.begin(), down19.end()); // lands and locks
    for (KeySym k : {XK_c, XK_c, XK_z, XK_Right, XK_Right, XK_Right, XK_Up, XK_Up, XK_c})
        keys.push_back(k);
    keys.insert(keys.end(), down19.begin(), down19.end());
    keys.insert(keys.end(), {XK_Down, XK_Down, XK_bracketright, XK_x, XK_x});
    keys.insert(keys.end(), 6, XK_Left); // the last ones run into the wall
    keys.insert(keys.end(), 5, XK_Down);

    for (const char* option : {"", "-tgirl"}) {
        SCOPED_TRACE(std::string("option \"") + option + "\"");
        std::vector<std::string> args;
        if (*option)
            args.push_back(option);

        TempDir first_dir = make_game_dir();
        GameProcess first(first_dir.path(), args);
        ASSERT_TRUE(first.enter_game());
        for (KeySym k : keys)
            first.tap(k);
        const Board played = settled_board(first);
        const std::string recorded = escape_and_read_log(first, first_dir, 5s);
        // The game really went through what this test is about.
        ASSERT_GE(recorded.size(), 45u) << recorded;
        for (char c : {'S', 'A', 'D', 'C', 'X', '[', ']'})
            EXPECT_NE(recorded.find(c), std::string::npos) << "no " << c << " in " << recorded;
        ASSERT_NE(played, i_lying(3, 1));

        TempDir second_dir = make_game_dir({{"imovelog.txt", recorded}});
        GameProcess second(second_dir.path(), args);
        ASSERT_TRUE(second.enter_game());
        EXPECT_TRUE(second.wait_for_output(kEndMessages, 20s));
        EXPECT_TRUE(shows(second, played, 3s));
        EXPECT_EQ(escape_and_read_log(second, second_dir, 5s), recorded);
        // A replayed marker is recorded silently.
        EXPECT_EQ(second.output().find("SDLK_LEFTBRACKET"), std::string::npos);
    }
}

struct MissingInputCase {
    const char* name;
    bool input_is_directory; // else there is no "imovelog.txt" at all
    std::vector<KeySym> keys;
    const char* expected_log;
};

TEST(ReplayFile, WithoutAReadableInputFileTheKeyboardAloneStepsAndALogIsStillWritten)
{
    const MissingInputCase cases[] = {
        {"no file, no keys: nothing recorded, and the old log stays", false, {}, "WWSS old log"},
        {"a directory in its place, one key", true, {XK_Left}, "A"},
    };
    for (const MissingInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir = make_game_dir({{"omovelog.txt", "WWSS old log"}});
        if (c.input_is_directory)
            std::filesystem::create_directory(dir.path() / "imovelog.txt");
        GameProcess game(dir.path());
        EXPECT_TRUE(game.wait_for_output(kNoFileMessages, 5s));
        ASSERT_TRUE(game.enter_game());
        for (KeySym k : c.keys)
            game.tap(k);
        if (!c.keys.empty()) {
            EXPECT_TRUE(shows(game, i_lying(2, 1), 3s));
        }
        EXPECT_EQ(escape_and_read_log(game, dir, 5s), c.expected_log);
        EXPECT_EQ(game.output().find("End of file"), std::string::npos);
    }
}

TEST(ReplayFile, AnEmptyInputFileEndsInTheFirstFrame)
{
    TempDir dir = make_game_dir({{"imovelog.txt", ""}});
    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    EXPECT_TRUE(game.wait_for_output(kOpenedMessages, 3s));
    // Nothing comes between the game loop's set-up and the end of the file.
    EXPECT_TRUE(game.wait_for_output(std::string("block_size==36\n") + kEndMessages, 3s));
    EXPECT_TRUE(shows(game, i_lying(3, 1), 3s));
    EXPECT_EQ(escape_and_read_log(game, dir, 5s), "");
    EXPECT_EQ(count_of(game.output(), "End of file reached."), 1u);
}

// Bytes that are no command take a frame each and only become the command character; the
// markers are recorded without their key messages. At 1 frame a second the five bytes between
// the two moves hold the block one row down for 6 seconds (1 second if they took no frame).
// The time measured is a lower bound, so late screenshots cannot fake it; it falls short of
// the 6 seconds by how late the first screenshot of the block one row down came, which on a
// loaded machine can be seconds.
TEST(ReplayFile, BytesThatAreNoCommandTakeAFrameEachAndChangeNothing)
{
    struct Case {
        std::string input;
        std::string expected_log;
    };
    const Case cases[] = {
        {"SwI5\r\nS", "SS"},
        {std::string("S[q\0\xff]S", 7), "S[]S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        TempDir dir = make_game_dir({{"imovelog.txt", c.input}});
        GameProcess game(dir.path(), {"-fps=1"});
        ASSERT_TRUE(game.enter_game(20s));
        ASSERT_TRUE(shows(game, i_lying(3, 2), 5s));
        const auto one_down_seen = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point two_down_came_after;
        ASSERT_TRUE(shows(game, i_lying(3, 3), 20s, two_down_came_after));
        EXPECT_GE(two_down_came_after - one_down_seen, 2000ms);
        EXPECT_TRUE(game.wait_for_output(kEndMessages, 10s));
        EXPECT_EQ(escape_and_read_log(game, dir, 5s), c.expected_log);
        const std::string out = game.output();
        EXPECT_EQ(out.find("State"), std::string::npos) << out; // no save, no slot selected
        EXPECT_EQ(out.find("SDLK_"), std::string::npos) << out;
    }
}

// Esc in the middle of a long replay: the log holds what was carried out so far, with a key
// command given during the replay in its place, and the game ends normally.
TEST(ReplayFile, QuittingInTheMiddleOfAReplayWritesTheCommandsCarriedOutSoFar)
{
    std::string input;
    for (int i = 0; i < 500; ++i)
        input += "DA";
    TempDir dir = make_game_dir({{"imovelog.txt", input}});
    GameProcess game(dir.path(), {"-fps=10"});
    ASSERT_TRUE(game.enter_game(10s));
    // The journal shows what has been carried out: the key comes after some of the replay, and
    // the game is left after some more.
    auto journal = [&] { return dir.read("unsaved-movelog.txt").value_or(""); };
    ASSERT_TRUE(wait_for_state([&] { return journal().size() >= 4; }, 10s)) << journal();
    const std::size_t before_key = game.mark();
    game.tap(XK_bracketleft);
    EXPECT_TRUE(game.wait_for_output("SDLK_LEFTBRACKET:\nBeginning of Loop\n", 3s, before_key));
    ASSERT_TRUE(wait_for_state(
        [&] {
            const std::string now = journal();
            const std::size_t marker = now.find('[');
            return marker != std::string::npos && now.size() >= marker + 3;
        },
        10s))
        << journal();
    const std::string log = escape_and_read_log(game, dir, 5s);

    EXPECT_EQ(game.output().find("End of file"), std::string::npos);
    ASSERT_EQ(count_of(log, "["), 1u) << log;
    const std::size_t marker = log.find('[');
    EXPECT_GT(marker, 0u) << "replayed commands come before the key's";
    std::string replayed = log;
    replayed.erase(marker, 1);
    EXPECT_GT(replayed.size(), marker) << "the replay went on after the key";
    EXPECT_LT(replayed.size(), 200u);
    EXPECT_EQ(input.compare(0, replayed.size(), replayed), 0) << "not a prefix of the input: " << log;
    EXPECT_EQ(dir.read("imovelog.txt"), input);
}

// The game still ends through its shutdown; the status says the log is not there.
TEST(ReplayFile, AnOutputFileThatCannotBeWrittenIsReportedAndTheGameEndsWithStatus3)
{
    struct Case {
        const char* name;
        void (*prepare)(const TempDir&);
        const char* message;
    };
    const Case cases[] = {
        {"a directory named omovelog.txt",
         [](const TempDir& d) { std::filesystem::create_directory(d.path() / "omovelog.txt"); },
         "Failed to create file \"omovelog.txt\".\n"},
        {"omovelog.txt leading to a full device",
         [](const TempDir& d) { std::filesystem::create_symlink("/dev/full", d.path() / "omovelog.txt"); },
         "Failed to write file \"omovelog.txt\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir = make_game_dir({{"imovelog.txt", "SSS"}});
        c.prepare(dir);
        GameProcess game(dir.path());
        ASSERT_TRUE(game.enter_game());
        ASSERT_TRUE(game.wait_for_output(kEndMessages, 3s)); // three commands to write
        const std::size_t at_exit = game.mark();
        game.tap(XK_Escape);
        EXPECT_EQ(game.wait_for_exit(5s), 3);
        EXPECT_TRUE(game.wait_for_output(c.message, 1s, at_exit));
    }
}

} // namespace
} // namespace e2e
