// The real game with -coach, under its own X server: every lock of a replayed game on stdout as
// morvat-replay -pieces has it (the three cycles), the window's title, R back to where the block
// came in, G's ghost on the screen, a keys file that gives retry-block another key, the line of
// how the game went, and the coach's options that are refused before any window opens.
#include "harness.h"
#include "playfield_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

// The lines a game's stdout says of its locks, in order. (The rules' "Block is not T. No action
// will be taken." ends with no newline, so that a line may follow it on the same line.)
std::vector<std::string> lock_lines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const size_t lock = line.rfind("Lock ");
        if (lock != std::string::npos && line.find(" commands, fewest ", lock) != std::string::npos) {
            lines.push_back(line.substr(lock));
        }
    }
    return lines;
}

// morvat-replay -pieces of a log, as the coach words each lock.
std::vector<std::string> pieces_lines(const TempDir& dir, const std::string& log_name,
                                      const std::vector<std::string>& options)
{
    std::vector<std::string> args = options;
    args.push_back("-pieces");
    args.push_back(log_name);
    std::istringstream rows(run_tool(dir.path(), MORVAT_REPLAY_BIN, args));
    std::vector<std::string> lines;
    std::string row;
    std::getline(rows, row);
    for (int number = 1; std::getline(rows, row); number++) {
        std::istringstream fields(row);
        std::string byte, block, rows_cleared, score, lines_total, combo, back_to_back, used, fewest;
        fields >> byte >> block >> rows_cleared >> score >> lines_total >> combo >> back_to_back >> used >> fewest;
        lines.push_back("Lock " + std::to_string(number) + " (" + block + "): " + used + " commands, fewest " + fewest +
                        ".");
    }
    return lines;
}

// A random game's bytes: down mostly, and aside, turns, up-moves and now and then a hold.
std::string random_log(std::mt19937& random, int length)
{
    std::string log;
    for (int i = 0; i < length; i++) {
        log += random() % 80 == 0 ? 'C' : "SSSSSSAADDXZW"[random() % 13];
    }
    return log;
}

TEST(Coach, ReplayedGamesSayEveryLockAsMorvatReplayDoes)
{
    std::mt19937 random(12);
    for (const std::vector<std::string>& options :
         std::vector<std::vector<std::string>>{{}, {"-longboi"}, {"-tgirl"}}) {
        const std::string log = random_log(random, 500);
        TempDir dir = make_game_dir({{"imovelog.txt", log}});
        std::vector<std::string> args = options;
        args.insert(args.end(), {"-coach", "-fps=400"});
        GameProcess game(dir.path(), args);
        ASSERT_TRUE(game.enter_game());
        ASSERT_TRUE(game.wait_for_output("End of file reached.", 30s));
        const std::vector<std::string> expected = pieces_lines(dir, "imovelog.txt", options);
        ASSERT_GE(expected.size(), 5u);
        EXPECT_TRUE(
            game.wait_for_title("SDL Morvat Quob - " + expected.back().substr(0, expected.back().size() - 1), 5s))
            << game.title();
        escape_and_read_log(game, dir);
        EXPECT_EQ(lock_lines(game.output()), expected);
        EXPECT_EQ(pieces_lines(dir, "omovelog.txt", options), expected); // the bytes that took effect
    }
}

struct CoachKeys : ::testing::Test {
    TempDir dir = make_game_dir();
};

// The I down to the floor in its fewest, a T moved aside and back, R, the T again in its fewest,
// and Esc: the lines, the title, the picture, the log and the last line.
TEST_F(CoachKeys, RRetriesTheBlockAndTheTitleAndTheLastLineFollow)
{
    GameProcess game(dir.path(), {"-coach"});
    ASSERT_TRUE(game.enter_game());
    EXPECT_EQ(game.title(), "SDL Morvat Quob");
    for (int i = 0; i < 19; ++i)
        game.tap(XK_s);
    ASSERT_TRUE(game.wait_for_output("Lock 1 (I): 19 commands, fewest 19.\n", 5s));
    EXPECT_TRUE(game.wait_for_title("SDL Morvat Quob - Lock 1 (I): 19 commands, fewest 19", 5s)) << game.title();
    game.tap(XK_a);
    game.tap(XK_d);
    for (int i = 0; i < 18; ++i)
        game.tap(XK_s);
    ASSERT_TRUE(game.wait_for_output("Lock 2 (T): 20 commands, fewest 18.\n", 5s));
    EXPECT_TRUE(game.wait_for_title("SDL Morvat Quob - Lock 2 (T): 20 commands, fewest 18", 5s)) << game.title();
    game.tap(XK_r);
    ASSERT_TRUE(game.wait_for_output("Retry lock 2 (T): back to byte 19, where it came into play.\n", 5s));
    EXPECT_TRUE(wait_for_board(game, i_lying(3, 19) + t_pointing_up(4, 0)));
    EXPECT_TRUE(game.wait_for_title("SDL Morvat Quob - Lock 1 (I): 19 commands, fewest 19", 5s)) << game.title();
    for (int i = 0; i < 18; ++i)
        game.tap(XK_s);
    ASSERT_TRUE(game.wait_for_output("Lock 2 (T): 18 commands, fewest 18.\n", 5s));
    EXPECT_EQ(escape_and_read_log(game, dir), std::string(37, 'S'));
    EXPECT_TRUE(
        game.output().ends_with("How the game went: 2 locks, 37 commands, 0 extra, 2 of the 2 locks at the "
                                "fewest (100%). Every lock took the fewest.\n"))
        << game.output();
}

// After a lock with extra commands, G shows the fewest: the playfield as the block came in (the
// I locked on the floor is gone from it), its ghost going down, then the game as it was.
TEST_F(CoachKeys, GShowsTheFewestOverThePlayfieldAsItWas)
{
    GameProcess game(dir.path(), {"-coach"});
    ASSERT_TRUE(game.enter_game());
    game.tap(XK_a);
    game.tap(XK_d);
    for (int i = 0; i < 19; ++i)
        game.tap(XK_s);
    ASSERT_TRUE(game.wait_for_output("Lock 1 (I): 21 commands, fewest 19.\n", 5s));
    ASSERT_TRUE(wait_for_board(game, i_lying(3, 19) + t_pointing_up(4, 0)));
    const std::size_t m = game.mark();
    game.tap(XK_g);
    ASSERT_TRUE(
        game.wait_for_output("The fewest for Lock 1 (I): 19 commands, SSSSSSSSSSSSSSSSSSS (it took 21).\n", 5s, m));
    // The ghost: the I's colour at its frame, its inside darker; no T in play, no I on the floor.
    const auto ghost_in_row = [](const Image& img, int row) {
        const Rgb edge = img.pixel(kWindowed.field_x + 3 * kWindowed.block + 1, row * kWindowed.block + 1);
        return edge == kCyan && cell_colour(img, 3, row) == 0x007F7F;
    };
    EXPECT_TRUE(game.wait_until(
        [&](const Image& img) {
            return ghost_in_row(img, 6) && cell_colour(img, 4, 0) == kCellBlack && cell_colour(img, 3, 19) != kCyan;
        },
        10s));
    EXPECT_TRUE(game.wait_until([&](const Image& img) { return ghost_in_row(img, 19); }, 10s));
    EXPECT_TRUE(wait_for_board(game, i_lying(3, 19) + t_pointing_up(4, 0), filled, 10s));
    EXPECT_EQ(escape_and_read_log(game, dir), "AD" + std::string(19, 'S'));
}

// A keys file gives retry-block F5: R does nothing then, F5 retries. Without -coach, neither R
// nor G does anything, and the game says nothing of its locks.
TEST_F(CoachKeys, AKeysFileGivesRetryAnotherKeyAndWithoutTheCoachRDoesNothing)
{
    std::filesystem::create_directories(dir.path() / "config" / "morvat-quob");
    dir.write("config/morvat-quob/keys.conf", "retry-block = F5\n");
    {
        GameProcess game(dir.path(), {"-coach"});
        ASSERT_TRUE(game.enter_game());
        for (int i = 0; i < 19; ++i)
            game.tap(XK_s);
        ASSERT_TRUE(game.wait_for_output("Lock 1 (I): 19 commands, fewest 19.\n", 5s));
        game.tap(XK_r);
        game.tap(XK_F5);
        ASSERT_TRUE(game.wait_for_output("Retry lock 1 (I): back to byte 0, where it came into play.\n", 5s));
        EXPECT_TRUE(wait_for_board(game, i_lying(3, 1)));
        EXPECT_EQ(escape_and_read_log(game, dir), "");
        EXPECT_EQ(game.output().find("Retry", game.output().find("Retry") + 1), std::string::npos);
    }
    dir.write("config/morvat-quob/keys.conf", "");
    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    for (int i = 0; i < 19; ++i)
        game.tap(XK_s);
    ASSERT_TRUE(wait_for_board(game, i_lying(3, 19) + t_pointing_up(4, 0)));
    game.tap(XK_r);
    game.tap(XK_g);
    game.tap(XK_s);
    ASSERT_TRUE(wait_for_board(game, i_lying(3, 19) + t_pointing_up(4, 1)));
    EXPECT_EQ(game.title(), "SDL Morvat Quob");
    EXPECT_EQ(escape_and_read_log(game, dir), std::string(20, 'S'));
    EXPECT_EQ(game.output().find("Lock "), std::string::npos) << game.output();
    EXPECT_EQ(game.output().find("How the game went"), std::string::npos) << game.output();
}

TEST(CoachOptions, ARefusedOneEndsWithStatusOneBeforeAnyWindow)
{
    for (const char* bad : {"-coach=strict:x", "-coach=strict:-1", "-coach=strict:2147483648"}) {
        TempDir dir = make_game_dir();
        GameProcess game(dir.path(), {bad});
        EXPECT_EQ(game.wait_for_exit(10s), 1) << bad;
        const std::string problem = std::string("Coach option \"") + bad +
                                    "\" refused: it is -coach, -coach=strict or -coach=strict:N, N a whole number of "
                                    "extra commands from 0 to 2147483647.\n";
        EXPECT_EQ(game.output(), problem + problem) << bad; // stdout and stderr
        EXPECT_EQ(game.server().find_window(kWindowTitle, game.pid()), 0u);
        EXPECT_FALSE(dir.read("omovelog.txt").has_value());
    }
}

} // namespace
} // namespace e2e
