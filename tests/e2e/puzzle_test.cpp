// The game with -puzzle, played with real keys: its start replayed at once, its target drawn, the
// verdict on stdout and in the exit status, and the whole log written; the coach's retry, fewest
// and strict practice inside it; a bad puzzle file ends it before the window opens.
#include "harness.h"
#include "playfield_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {
namespace {

// An I locked flat on the floor (the start), then a T to be set on it (the target). No hold.
std::string bar_puzzle_text()
{
    return read_file(std::string(MORVAT_SOURCE_DIR) + "/tests/data/on_the_bar.txt");
}

const std::string bar_start(19, 'S');

// The keys of the move log's commands (the default keys file's).
KeySym key_of_command(char command)
{
    switch (command) {
    case 'W':
        return XK_w;
    case 'S':
        return XK_s;
    case 'A':
        return XK_a;
    case 'D':
        return XK_d;
    case 'X':
        return XK_x;
    case 'Z':
        return XK_z;
    case 'C':
        return XK_c;
    default:
        ADD_FAILURE() << "no key for command " << command;
        return XK_Escape;
    }
}

std::vector<KeySym> keys_of(const std::string& commands)
{
    std::vector<KeySym> keys;
    for (const char command : commands) {
        keys.push_back(key_of_command(command));
    }
    return keys;
}

// The solver's answer to the puzzle in `dir`: the commands after its start, the one line of its
// output that is no message.
std::string par_answer(const TempDir& dir)
{
    const std::string output = run_tool(dir.path(), MORVAT_SOLVE_BIN, {"-threads", "1", "par", "puzzle.txt"});
    std::string answer;
    for (size_t start = 0; start < output.size();) {
        const size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end - start);
        if (!line.empty() && line.find_first_not_of("WSADXZC") == std::string::npos) {
            answer = line;
        }
        start = end == std::string::npos ? output.size() : end + 1;
    }
    return answer;
}

// The cell's centre and a point of its outline, at the window's 1280 x 720: cells of 36 pixels
// from x = 460.
Rgb cell_centre(const Image& picture, int x, int y)
{
    return picture.pixel(460 + 36 * x + 18, 36 * y + 18);
}
Rgb cell_outline(const Image& picture, int x, int y)
{
    return picture.pixel(460 + 36 * x + 3, 36 * y + 18);
}

TEST(Puzzle, TheParAnswersKeysSolveItWithTheExactLine)
{
    TempDir dir = make_game_dir({{"puzzle.txt", bar_puzzle_text()}});
    const std::string answer = par_answer(dir);
    ASSERT_EQ(answer.size(), 18u) << answer;
    GameProcess game(dir.path(), {"-puzzle", "puzzle.txt"});
    EXPECT_TRUE(
        game.wait_for_output("Puzzle \"On the bar\": build the stack shown without clearing a row; no hold. "
                             "Par: 1 block, 18 commands.\n",
                             15s));
    ASSERT_TRUE(game.enter_game());
    // The start is there at once: its I on the floor; the T's cells still to fill are outlined.
    Image picture;
    ASSERT_TRUE(game.wait_until([](const Image& p) { return cell_centre(p, 3, 19) == 0x00FFFF; }, 5s, &picture));
    EXPECT_EQ(cell_outline(picture, 3, 18), 0xFF00FFu);
    EXPECT_EQ(cell_centre(picture, 3, 18), 0x000000u);
    EXPECT_EQ(cell_outline(picture, 2, 18), 0x000000u); // no outline outside the target
    const std::size_t mark = game.mark();
    for (const char command : answer) {
        game.tap(key_of_command(command));
    }
    EXPECT_TRUE(game.wait_for_output("Solved in 1 block and 18 commands (par 1 block, 18 commands).\n", 10s, mark));
    EXPECT_EQ(game.wait_for_exit(10s), 0);
    EXPECT_EQ(dir.read("omovelog.txt"), bar_start + answer); // the whole log, start included
    // ... which is a result anyone can check.
    EXPECT_EQ(run_tool(dir.path(), MORVAT_REPLAY_BIN, {"-puzzle", "puzzle.txt", "omovelog.txt"}),
              "Solved in 1 block and 18 commands (par 1 block, 18 commands).\n");
}

TEST(Puzzle, OneCommandTooManyCountsInTheSameLine)
{
    TempDir dir = make_game_dir({{"puzzle.txt", bar_puzzle_text()}});
    const std::string answer = par_answer(dir);
    GameProcess game(dir.path(), {"-puzzle", "puzzle.txt"});
    ASSERT_TRUE(game.enter_game());
    const std::size_t mark = game.mark();
    game.tap(XK_bracketleft); // a marker: one command of the log, and nothing else
    for (const char command : answer) {
        game.tap(key_of_command(command));
    }
    EXPECT_TRUE(game.wait_for_output("Solved in 1 block and 19 commands (par 1 block, 18 commands).\n", 10s, mark));
    EXPECT_EQ(game.wait_for_exit(10s), 0);
    EXPECT_EQ(dir.read("omovelog.txt"), bar_start + "[" + answer);
}

// imovelog.txt is what was played after the start: replayed a command a frame, it is watched as
// keys are (the page's result links replay so).
TEST(Puzzle, AReplayAfterTheStartIsWatchedAsKeysAre)
{
    TempDir dir = make_game_dir({{"puzzle.txt", bar_puzzle_text()}, {"imovelog.txt", std::string(18, 'S')}});
    GameProcess game(dir.path(), {"-puzzle", "puzzle.txt"});
    ASSERT_TRUE(game.enter_game());
    EXPECT_TRUE(game.wait_for_output("Solved in 1 block and 18 commands (par 1 block, 18 commands).\n", 15s));
    EXPECT_EQ(game.wait_for_exit(10s), 0);
    EXPECT_EQ(dir.read("omovelog.txt"), bar_start + std::string(18, 'S'));
}

// Each way a puzzle is lost: the game ends at once with the reason and status 4, its log written.
TEST(Puzzle, ALimitPassedEndsWithStatusFour)
{
    struct lost {
        std::string extra_lines; // before "target:"
        std::vector<KeySym> keys;
        std::string line;
        std::string log; // after the start
    };
    const lost cases[] = {
        {"", {XK_c}, "Not solved: hold was used, and this puzzle is played without hold.\n", "C"},
        {"up: no\n", keys_of("SW"),
         "Not solved: the block was moved up, and this puzzle is played without moving up.\n", "SW"},
        {"max-blocks: 1\n", keys_of("AAA" + std::string(19, 'S')), // the T locked in the corner
         "Not solved: 1 block locked, the most this puzzle allows, without reaching the goal.\n",
         "AAA" + std::string(19, 'S')},
        {"", {XK_Escape}, "Not solved: the game ended before the goal.\n", ""},
    };
    for (const lost& c : cases) {
        SCOPED_TRACE(c.line);
        std::string text = bar_puzzle_text();
        text.insert(text.find("target:\n"), c.extra_lines);
        TempDir dir = make_game_dir({{"puzzle.txt", text}});
        GameProcess game(dir.path(), {"-puzzle", "puzzle.txt"});
        ASSERT_TRUE(game.enter_game());
        const std::size_t mark = game.mark();
        for (const KeySym key : c.keys) {
            game.tap(key);
        }
        EXPECT_TRUE(game.wait_for_output(c.line, 10s, mark));
        EXPECT_EQ(game.wait_for_exit(10s), 4);
        EXPECT_EQ(dir.read("omovelog.txt"), bar_start + c.log);
    }
}

// The playfield's colours at the cells' centres, which a target's outline leaves black.
::testing::AssertionResult centres_show(const Image& picture, const Board& board)
{
    if (board_on_screen(picture) == board) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "coloured cells on the screen:" << describe(board_on_screen(picture));
}

const Board bar_start_board = i_lying(3, 19) + t_pointing_up(4, 0); // the start's I, the T come in

// With the coach, R goes back no further than the puzzle's start (its I stays on the floor), a
// lock is taken back with the commands it used, G shows its fewest, and what ends the puzzle is
// counted: the log as it stands, without the block retried.
TEST(PuzzleCoach, RetryStopsAtTheStartAndTheCountsAreTheLogs)
{
    TempDir dir = make_game_dir({{"puzzle.txt", bar_puzzle_text()}});
    GameProcess game(dir.path(), {"-puzzle", "puzzle.txt", "-coach"});
    ASSERT_TRUE(game.enter_game());
    ASSERT_TRUE(wait_for_board(game, bar_start_board, centres_show, 5s));
    std::size_t mark = game.mark();
    game.tap(XK_r);
    ASSERT_TRUE(
        game.wait_for_output("Nothing to retry: a retry goes back no further than the puzzle's start.\n", 5s, mark));
    for (const KeySym key : keys_of("ADA" + std::string(18, 'S'))) { // the T beside its target
        game.tap(key);
    }
    ASSERT_TRUE(game.wait_for_output("Lock 1 (T): 21 commands, fewest 19.\n", 5s, mark));
    const Board z_come_in{{{3, 0}, 0xFF0000}, {{4, 0}, 0xFF0000}, {{4, 1}, 0xFF0000}, {{5, 1}, 0xFF0000}};
    ASSERT_TRUE(wait_for_board(game, i_lying(3, 19) + t_pointing_up(3, 17) + z_come_in, centres_show));
    game.tap(XK_g);
    ASSERT_TRUE(game.wait_for_output("The fewest for Lock 1 (T): 19 commands, ", 5s, mark));
    mark = game.mark();
    game.tap(XK_r);
    ASSERT_TRUE(game.wait_for_output("Retry lock 1 (T): back to byte 19, where it came into play.\n", 5s, mark));
    ASSERT_TRUE(wait_for_board(game, bar_start_board, centres_show));
    game.tap(XK_r);
    ASSERT_TRUE(
        game.wait_for_output("Nothing to retry: a retry goes back no further than the puzzle's start.\n", 5s, mark));
    for (int i = 0; i < 18; i++) {
        game.tap(XK_s);
    }
    EXPECT_TRUE(
        game.wait_for_output("Lock 1 (T): 18 commands, fewest 18.\n"
                             "Solved in 1 block and 18 commands (par 1 block, 18 commands).\n",
                             10s, mark));
    EXPECT_EQ(game.wait_for_exit(10s), 0);
    EXPECT_NE(game.output().find(" 18 commands, 0 extra, 1 of the 1 lock at the fewest (100%)."), std::string::npos)
        << game.output();
    EXPECT_EQ(dir.read("omovelog.txt"), bar_start + std::string(18, 'S'));
    EXPECT_EQ(run_tool(dir.path(), MORVAT_REPLAY_BIN, {"-puzzle", "puzzle.txt", "omovelog.txt"}),
              "Solved in 1 block and 18 commands (par 1 block, 18 commands).\n");
}

// Strict practice puts back a lock that took too many commands before the puzzle sees it, even
// one that reaches the goal: the puzzle is solved by the lock that stays.
TEST(PuzzleCoach, StrictPracticePutsBackALockThatWouldHaveSolvedIt)
{
    TempDir dir = make_game_dir({{"puzzle.txt", bar_puzzle_text()}});
    GameProcess game(dir.path(), {"-puzzle", "puzzle.txt", "-coach=strict"});
    ASSERT_TRUE(game.enter_game());
    const std::size_t mark = game.mark();
    for (const KeySym key : keys_of("AD" + std::string(18, 'S'))) { // on the target, two extra
        game.tap(key);
    }
    ASSERT_TRUE(game.wait_for_output("Lock 1 (T): 20 commands, fewest 18.\nStrict practice: ", 5s, mark));
    ASSERT_TRUE(wait_for_board(game, bar_start_board, centres_show));
    for (int i = 0; i < 18; i++) {
        game.tap(XK_s);
    }
    EXPECT_TRUE(game.wait_for_output("Solved in 1 block and 18 commands (par 1 block, 18 commands).\n", 10s, mark));
    EXPECT_EQ(game.wait_for_exit(10s), 0);
    EXPECT_EQ(game.output().find("Solved in 1 block and 20"), std::string::npos) << game.output();
    EXPECT_EQ(dir.read("omovelog.txt"), bar_start + std::string(18, 'S'));
}

// A file that is no puzzle, or none at all, ends the game before SDL starts (no display at all
// here): status 1 and the line at fault.
TEST(Puzzle, ABadPuzzleFileEndsTheGameBeforeTheWindow)
{
    struct bad {
        std::string file; // in the game's directory, written when `text` is given
        std::string text;
        std::string said;
    };
    const bad cases[] = {
        {"puzzle.txt", "morvat-quob puzzle 1\nblocks: default\ngoal: perfect-clear\nspeed: fast\n",
         "Puzzle file \"puzzle.txt\", line 4: unknown line \"speed: fast\".\n"},
        {"puzzle.txt", "morvat-quob puzzle 1\nblocks: default\nstart: eA\ngoal: perfect-clear\n", // "x", no command
         "Puzzle file \"puzzle.txt\": byte 1 of the start does nothing with the puzzle's blocks (default): no game "
         "writes such a log.\n"},
        {"missing.txt", "", "Puzzle file \"missing.txt\" cannot be opened: No such file or directory.\n"},
    };
    const std::string display = display_nobody_serves();
    for (const bad& c : cases) {
        SCOPED_TRACE(c.said);
        TempDir dir = c.text.empty() ? make_game_dir() : make_game_dir({{c.file, c.text}});
        GameProcess game(dir.path(), {"DISPLAY=" + display, MORVAT_GAME_BIN, "-puzzle", c.file}, "/usr/bin/env");
        EXPECT_EQ(game.wait_for_exit(5s), 1);
        EXPECT_NE(game.output().find(c.said), std::string::npos) << game.output();
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "omovelog.txt"));
    }
}

} // namespace
} // namespace e2e
