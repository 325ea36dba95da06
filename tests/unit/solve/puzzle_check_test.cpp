// The editor's Check: a drawn start stack made into a start, the par searched in slices, and what
// it says when there is none or it is stopped.
#include "game/game.h"
#include "solve/puzzle.h"
#include "solve/puzzle_check.h"
#include "solve/puzzle_rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace solve;

// The 200 cells of a start stack whose bottom row is `bottom`.
std::string cells_with_bottom(const std::string& bottom)
{
    return std::string(190, '.') + bottom;
}

check_report run_to_the_end(puzzle_check* check)
{
    check_report report;
    for (int slices = 0; slices < 10000 && !report.over; slices++) {
        report = check->step(5ms);
    }
    return report;
}

// Two long bars drawn on the floor (columns 0 to 7): the start is a log that lays them there, and
// the par of a row to clear is the two upright bars' at the right.
TEST(PuzzleCheck, MakesTheStartOfADrawnStackAndProvesThePar)
{
    puzzle_check check;
    ASSERT_EQ(check.begin("morvat-quob puzzle 1\nblocks: longboi\ngoal: clear 1\n", cells_with_bottom("########..")),
              "");
    const check_report report = run_to_the_end(&check);
    ASSERT_TRUE(report.over);
    EXPECT_STREQ(report.phase, "par");
    EXPECT_EQ(report.message, "par: 2 blocks, 43 commands");
    std::string problem;
    const std::optional<puzzle> made = read_puzzle(report.puzzle, &problem);
    ASSERT_TRUE(made) << problem;
    EXPECT_EQ(made->par.kind, par_kind::proven);
    ASSERT_EQ(start_puzzle_on_new_game(*made), "");
    EXPECT_EQ(picture_of_playfield().substr(19 * 11), "IIIIIIII..\n"); // the start lays the bars drawn
    EXPECT_NE(check_report_json(report).find("\"over\":true,\"phase\":\"par\""), std::string::npos);
}

TEST(PuzzleCheck, SaysWhatCannotBeCheckedOrHasNoAnswer)
{
    const std::string rows = "morvat-quob puzzle 1\nblocks: longboi\ngoal: clear 1\n";
    puzzle_check check;
    EXPECT_EQ(check.begin(rows, cells_with_bottom("###.......")),
              "the start's stack has 3 cells: blocks bring 4 each, at most 30 of them");
    EXPECT_EQ(check.begin("morvat-quob puzzle 1\nblocks: longboi\n", cells_with_bottom("..........")),
              "no \"goal:\" line (perfect-clear, build or clear N)");
    // Four cells standing on nothing: no log builds them.
    ASSERT_EQ(check.begin(rows, std::string(100, '.') + "####" + std::string(96, '.')), "");
    EXPECT_EQ(run_to_the_end(&check).message,
              "no log of these blocks builds the start's stack without clearing a row: its cells must lie on each "
              "other or on the floor, in whole blocks");
    ASSERT_EQ(check.begin(rows + "max-blocks: 1\n", cells_with_bottom("########..")), "");
    EXPECT_EQ(run_to_the_end(&check).message, "no answer within 1 block");
}

// Stopped while the par is searched: the best found so far, or none.
TEST(PuzzleCheck, AStopGivesTheBestSoFar)
{
    puzzle_check check;
    ASSERT_EQ(
        check.begin("morvat-quob puzzle 1\nblocks: default\ngoal: perfect-clear\n", cells_with_bottom("..........")),
        "");
    check_report report;
    while (!report.over && report.placements < 200000) {
        report = check.step(20ms); // long enough for a first answer, far from the proof
    }
    check.stop();
    report = check.step(20ms);
    ASSERT_TRUE(report.over);
    EXPECT_EQ(report.message.rfind("best: 10 blocks, ", 0), 0u) << report.message;
    EXPECT_NE(report.puzzle.find("\nbest: 10 blocks, "), std::string::npos) << report.puzzle;
}

} // namespace
