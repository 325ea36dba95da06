// The game with -puzzle, played with real keys: its start replayed at once, its target drawn, the
// verdict on stdout and in the exit status, and the whole log written; a bad puzzle file ends it
// before the window opens.
#include "harness.h"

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
