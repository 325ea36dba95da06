// Puzzle files read and written, and a puzzle watched on the rules: what counts, what ends it.
#include "common/base64url.h"
#include "game/game.h"
#include "input/input.h"
#include "solve/check.h"
#include "solve/puzzle.h"
#include "solve/puzzle_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace solve;

const std::string header = "morvat-quob puzzle 1\n";

// Gives `count` rows of ten empty cells, each with its line end. A target needs 20 rows, so 19 of
// these leave room for one drawn row, and a smaller or split count makes the faulty targets below.
std::string empty_rows(int count)
{
    std::string rows;
    for (int i = 0; i < count; i++) {
        rows += "..........\n";
    }
    return rows;
}

// A target whose last row is `bottom`.
std::string rows_over(const std::string& bottom)
{
    return empty_rows(19) + bottom + "\n";
}

// Folds both results of a read into one string, so a test compares a single value: "read" when a
// puzzle came back, otherwise the message. The message is looked at only when the read failed.
std::string problem_of(const std::string& text)
{
    std::string problem;
    const std::optional<puzzle> p = read_puzzle(text, &problem);
    return p ? "read" : problem;
}

// ---------------------------------------------------------------- reading

TEST(PuzzleFile, ReadsEveryKindOfLineAndWritesItBack)
{
    // The lines stand in the order in which puzzle_text writes them, because the text is compared
    // byte for byte at the end. Another order here would fail that comparison even if it read
    // well.
    const std::string every = header +
                              "name: Four rows\n"
                              "blocks: tgirl\n"
                              "start: U1NT\n"
                              "goal: clear 4\n"
                              "max-blocks: 12\n"
                              "hold: no\n"
                              "up: no\n"
                              "par: 1 block, 1 command\n";
    std::string problem;
    const std::optional<puzzle> p = read_puzzle(every, &problem);
    ASSERT_TRUE(p) << problem;
    EXPECT_EQ(p->name, "Four rows");
    // A game of T blocks alone is the first type 1 with a count of one type, where the default
    // game below has a count of block_type_total.
    EXPECT_EQ(p->first_type, 1);
    EXPECT_EQ(p->type_count, 1);
    // The puzzle keeps the start decoded: the four characters U1NT carry three bytes of 0x53,
    // which is "SSS". Code that uses p->start gets commands, not base64url.
    EXPECT_EQ(p->start, "SSS");
    EXPECT_EQ(p->goal, goal_kind::clear_rows);
    EXPECT_EQ(p->rows, 4);
    EXPECT_EQ(p->max_blocks, 12);
    EXPECT_FALSE(p->hold);
    EXPECT_FALSE(p->up);
    EXPECT_EQ(p->par.kind, par_kind::proven);
    EXPECT_EQ(p->par.blocks, 1);
    EXPECT_EQ(p->par.commands, 1);
    // Writing must give back the very text read, down to the singular "1 block, 1 command". The
    // plural "1 blocks" is refused among the faults below, so a writer that used it would make
    // files that no longer read.
    EXPECT_EQ(puzzle_text(*p), every);

    // The fewest lines, with their defaults; a build with clears and a best; line ends of two
    // bytes, spaces after a value and blank lines at the end.
    const std::optional<puzzle> least = read_puzzle(header + "blocks: default\ngoal: perfect-clear\n", &problem);
    ASSERT_TRUE(least) << problem;
    EXPECT_EQ(least->type_count, block_type_total);
    EXPECT_TRUE(least->start.empty());
    EXPECT_TRUE(least->hold && least->up);
    EXPECT_EQ(least->max_blocks, 0);
    EXPECT_EQ(least->par.kind, par_kind::unknown);
    // Two lines make one goal: "goal: build" with "clears: yes" reads as build_with_clears, and
    // puzzle_text has to split it into the same two lines again. The "best:" line gives best_known
    // where "par:" gave proven.
    const std::string build = header + "blocks: longboi\ngoal: build\nclears: yes\nbest: 8 blocks, 157 commands\n" +
                              "target:\n" + rows_over("II+.......");
    const std::optional<puzzle> built = read_puzzle(build, &problem);
    ASSERT_TRUE(built) << problem;
    EXPECT_EQ(built->goal, goal_kind::build_with_clears);
    EXPECT_EQ(built->par.kind, par_kind::best_known);
    // Letters are indexed by row from the top, then by column: row 19 is the bottom one, and
    // column 2 of "II+......." is the optional cell, kept as '+' so that it can be written back.
    EXPECT_EQ(built->target->letters[19][2], '+');
    EXPECT_EQ(puzzle_text(*built), build);
    // Each line end becomes two bytes and any other character is copied as it is. The text then
    // gets one blank line of each kind after its last row, which is the one place where the reader
    // lets blank lines stand.
    std::string crlf;
    for (const char c : build) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(problem_of(crlf + "\r\n\n"), "read");
    EXPECT_EQ(problem_of(header + "blocks: default \ngoal: perfect-clear\t\n"), "read");
}

// Each fault named with its line; the rest read.
TEST(PuzzleFile, NamesTheLineOfEveryFault)
{
    const std::string top = header + "blocks: default\n";
    const std::string target = "target:\n" + rows_over("..TTT.....");
    // The problem is the whole message, compared exactly, so a change of wording in the reader has
    // to be made here too.
    struct bad_file {
        std::string text;
        std::string problem;
    };
    const bad_file cases[] = {
        {"", "line 1: not a puzzle file, which begins with \"morvat-quob puzzle 1\""},
        {"morvat-quob puzzle 2\nblocks: default\n",
         "line 1: not a puzzle file, which begins with \"morvat-quob puzzle 1\""},
        {top + "goal: perfect-clear\nspeed: fast\n", "line 4: unknown line \"speed: fast\""},
        {top + "goal: perfect-clear\nhello\n", "line 4: unknown line \"hello\""},
        {top + "\ngoal: perfect-clear\n", "line 3: a blank line"},
        {top + "goal:perfect-clear\n", "line 3: a line is \"goal: value\""},
        {top + "goal: perfect-clear\ngoal: clear 2\n", "line 4: a second \"goal:\" line (the first is line 3)"},
        {header + "goal: perfect-clear\n", "no \"blocks:\" line (default, longboi or tgirl)"},
        {top, "no \"goal:\" line (perfect-clear, build or clear N)"},
        {header + "blocks: every\ngoal: perfect-clear\n", "line 2: \"every\" is none of default, longboi, tgirl"},
        {top + "start: U1N=\ngoal: perfect-clear\n",
         "line 3: the start is a move log in base64url without padding (letters, digits, - and _)"},
        {top + "start: U1NTU\ngoal: perfect-clear\n",
         "line 3: the start is a move log in base64url without padding (letters, digits, - and _)"},
        {top + "goal: clear 0\n",
         "line 3: \"clear 0\" is none of perfect-clear, build, clear N (N rows from 1 to 100)"},
        {top + "goal: clear 101\n",
         "line 3: \"clear 101\" is none of perfect-clear, build, clear N (N rows from 1 to 100)"},
        {top + "goal: perfect-clear\nmax-blocks: 31\n",
         "line 4: max-blocks is a number of blocks from 1 to 30, not \"31\""},
        {top + "goal: perfect-clear\nhold: maybe\n", "line 4: \"maybe\" is neither yes nor no"},
        {top + "goal: perfect-clear\npar: 10 blocks\n", "line 4: not B blocks, C commands, B from 1 to 30"},
        {top + "goal: perfect-clear\npar: 1 blocks, 19 commands\n",
         "line 4: \"1 blocks, 19 commands\" is not B blocks, C commands, B from 1 to 30"},
        {top + "goal: perfect-clear\npar: 0 blocks, 0 commands\n",
         "line 4: \"0 blocks, 0 commands\" is not B blocks, C commands, B from 1 to 30"},
        {top + "goal: perfect-clear\npar: 10 blocks, 199 commands\nbest: 10 blocks, 190 commands\n",
         "line 5: both par: and best: (a par is proven, a best is not: one of them)"},
        {top + "name: \x01\ngoal: perfect-clear\n", "line 3: a name is 1 to 80 printable ASCII characters"},
        {top + "name: " + std::string(81, 'n') + "\ngoal: perfect-clear\n",
         "line 3: a name is 1 to 80 printable ASCII characters"},
        {top + "goal: build\n", "line 3: goal: build needs its stack in rows after a \"target:\" line"},
        {top + "goal: clear 1\n" + target, "line 4: a target is for goal: build"},
        {top + "goal: perfect-clear\nclears: yes\n",
         "line 4: clears: is for goal: build (the other goals clear rows anyway)"},
        {top + "goal: build\ntarget: TTT\n" + rows_over(".........."),
         "line 4: the target's rows come on the lines after \"target:\""},
        {top + "goal: build\ntarget:\n" + rows_over(".........."),
         "line 4: the target has no cell to fill (# or a block letter)"},
        {top + "goal: build\ntarget:\n" + rows_over("+++......."),
         "line 4: the target has no cell to fill (# or a block letter)"},
        {top + "goal: build\ntarget:\n" + empty_rows(7) + "........\n" + empty_rows(12),
         "line 12: 8 characters, a row has 10"},
        {top + "goal: build\ntarget:\n" + empty_rows(19), "line 24: missing, a stack has 20 rows"},
        {top + "goal: build\ntarget:\n" + rows_over("IIIIIIIIII"),
         "line 24: a full row, which the game clears at once"},
    };
    for (const bad_file& c : cases) {
        EXPECT_EQ(problem_of(c.text), c.problem) << c.text;
    }
    // The NUL is added as a std::string of one character, because a plain literal would be cut off
    // at it when joined to the text.
    EXPECT_EQ(problem_of(top + "goal: perfect-clear\nname: a" + std::string(1, '\0') + "b\n"),
              "line 4: a NUL byte, which no puzzle file holds");
}

// A file of 64 KiB reads (its start is some 48 KiB of commands); a byte more is refused.
TEST(PuzzleFile, ReadsUpTo64KiB)
{
    // The start comes last, so that the spaces that fill up the text can follow its value.
    const std::string lines = header + "blocks: default\ngoal: perfect-clear\nstart: ";
    // What is left for the start once the lines before it and the final line end are taken off:
    // 65536 - 64 - 1 = 65471 characters.
    const size_t room = longest_puzzle_file - lines.size() - 1;
    // Dividing first keeps to whole groups of four characters, each made of three bytes, so the
    // encoding needs no padding. Here 65471 / 4 gives 16367 groups, or 49101 commands in 65468
    // characters, and the 3 characters left over are filled with spaces before the line end.
    std::string start = base64url_encode(std::string(room / 4 * 3, 'S'));
    std::string text = lines + start + "\n";
    text.insert(text.size() - 1, longest_puzzle_file - text.size(), ' '); // spaces after a value are no part of it
    ASSERT_EQ(text.size(), longest_puzzle_file);
    std::string problem;
    const std::optional<puzzle> p = read_puzzle(text, &problem);
    ASSERT_TRUE(p) << problem;
    EXPECT_EQ(p->start.size(), room / 4 * 3);
    // The added byte is a blank line at the end, which a shorter file may have, so only the length
    // can be what is refused.
    EXPECT_EQ(problem_of(text + "\n"), "longer than 65536 bytes, which no puzzle needs");
}

// ---------------------------------------------------------------- played on the rules

puzzle read_or_fail(const std::string& text)
{
    // An ASSERT cannot be used in a function that returns a value, so a failed read is recorded
    // with EXPECT and a default puzzle is returned, which keeps the caller from reading an empty
    // optional.
    std::string problem;
    std::optional<puzzle> p = read_puzzle(text, &problem);
    EXPECT_TRUE(p) << problem;
    return p ? *p : puzzle{};
}

// Carries out commands one by one as the game does, the watch looking after each.
const puzzle_verdict& play(puzzle_watch* watch, const std::string& commands)
{
    // The loop does not stop at a verdict: commands left over are still carried out and shown to
    // the watch, so a verdict once given has to stand through them.
    for (const char command : commands) {
        carry_out_replayed_byte(static_cast<unsigned char>(command));
        watch->after_command();
    }
    return watch->verdict();
}

// A load takes the log back, and the blocks counted with it; the rows are counted from the start.
TEST(PuzzleWatch, CountsTheLogSinceTheStartThroughLoads)
{
    // Long bars: bars flat on the floor over columns 0 to 7 at the start; two upright at the right
    // clear the bottom row.
    const puzzle p =
        read_or_fail(header + "blocks: longboi\nstart: " +
                     base64url_encode("AAA" + std::string(19, 'S') + "D" + std::string(19, 'S')) + "\ngoal: clear 1\n");
    // The start is carried out before the watch begins, since the watch takes the log as it then
    // stands for the start: 3 + 19 + 1 + 19 = 42 commands, none of them counted as the player's.
    ASSERT_EQ(start_puzzle_on_new_game(p), "");
    puzzle_watch watch;
    watch.begin(p);
    EXPECT_EQ(watch.start_length(), 42);
    play(&watch, "XDDDD");
    save_game_state(); // slot 0, five commands in
    // Seventeen S lock the upright bar, and XDD already belongs to the next one: 5 + 17 + 3 = 25
    // commands with 1 block locked, all but the first five to be undone by the load.
    play(&watch, std::string(17, 'S') + "XDD");
    EXPECT_EQ(watch.verdict().blocks, 1);
    EXPECT_EQ(watch.verdict().commands, 25);
    // The load is called directly and not through play, so the watch has to be told by hand. It
    // must then go down to the 5 commands and 0 blocks of the saved game instead of adding to its
    // old counts.
    load_game_state();
    watch.after_command();
    EXPECT_EQ(watch.verdict().blocks, 0);
    EXPECT_EQ(watch.verdict().commands, 5);
    // Counted on from the load: 5 + 17 + 4 + 17 = 43 commands. The 20 commands taken back do not
    // show in the line.
    const puzzle_verdict& verdict = play(&watch, std::string(17, 'S') + "XDDD" + std::string(17, 'S'));
    EXPECT_EQ(verdict.outcome, puzzle_outcome::solved);
    EXPECT_EQ(verdict.line, "Solved in 2 blocks and 43 commands.");
}

// Each case starts a new game with a fresh watch, so neither blocks nor a verdict carry over from
// the case before. An empty line goes with a puzzle still being played.
TEST(PuzzleWatch, SaysWhenItIsSolvedOrWhichLimitWasPassed)
{
    const std::string bar = base64url_encode(std::string(19, 'S')); // a bar on the floor, columns 3-6
    struct played {
        std::string lines;    // after the header
        std::string commands; // after the start
        puzzle_outcome outcome;
        std::string line;
    };
    // In the first case the new bar covers columns 0 to 3 and the start's bar 3 to 6, so no row
    // fills before the single block is spent. The "[" moves nothing but counts, giving 1 + 19 = 20
    // commands, and passing the par still solves. The last target has 12 cells, the start's two
    // bars and one upright in column 8, but the commands fill column 9 as well, which completes
    // the bottom row.
    const played cases[] = {
        {"blocks: longboi\nstart: " + bar + "\ngoal: clear 1\nmax-blocks: 1\n", "AAA" + std::string(19, 'S'),
         puzzle_outcome::not_solved,
         "Not solved: 1 block locked, the most this puzzle allows, without reaching the goal."},
        {"blocks: longboi\ngoal: perfect-clear\nhold: no\n", "SC", puzzle_outcome::not_solved,
         "Not solved: hold was used, and this puzzle is played without hold."},
        {"blocks: longboi\ngoal: perfect-clear\nup: no\n", "SSW", puzzle_outcome::not_solved,
         "Not solved: the block was moved up, and this puzzle is played without moving up."},
        {"blocks: tgirl\ngoal: perfect-clear\nup: no\n", "W", puzzle_outcome::playing, ""}, // blocked: no command
        {"blocks: longboi\ngoal: build\ntarget:\n" + rows_over("...IIII..."), std::string(19, 'S'),
         puzzle_outcome::solved, "Solved in 1 block and 19 commands."},
        {"blocks: longboi\ngoal: build\npar: 1 block, 19 commands\ntarget:\n" + rows_over("...IIII..."),
         "[" + std::string(19, 'S'), puzzle_outcome::solved,
         "Solved in 1 block and 20 commands (par 1 block, 19 commands)."},
        {"blocks: longboi\ngoal: build\nbest: 1 block, 19 commands\ntarget:\n" + rows_over("...IIII..."),
         std::string(19, 'S'), puzzle_outcome::solved,
         "Solved in 1 block and 19 commands (best known 1 block, 19 commands)."},
        // A row cleared on the way to a stack built without clearing one.
        {"blocks: longboi\nstart: " + base64url_encode("AAA" + std::string(19, 'S') + "D" + std::string(19, 'S')) +
             "\ngoal: build\ntarget:\n" + empty_rows(16) + "........I.\n........I.\n........I.\nIIIIIIIII.\n",
         "XDDDD" + std::string(17, 'S') + "XDDD" + std::string(17, 'S'), puzzle_outcome::not_solved,
         "Not solved: a row was cleared, and this stack is built without clearing one."},
    };
    for (const played& c : cases) {
        SCOPED_TRACE(c.lines + c.commands);
        const puzzle p = read_or_fail(header + c.lines);
        ASSERT_EQ(start_puzzle_on_new_game(p), "");
        puzzle_watch watch;
        watch.begin(p);
        const puzzle_verdict& verdict = play(&watch, c.commands);
        EXPECT_EQ(verdict.outcome, c.outcome);
        EXPECT_EQ(verdict.line, c.line);
    }
}

// Reading checks only that a start is good base64url; whether its commands do anything shows when
// they are carried out. These puzzles therefore read without a problem and are refused by
// start_puzzle_on_new_game, which counts the start's bytes from 1.
TEST(PuzzleStart, RefusesAStartThatIsNoGamesLog)
{
    const std::string top = header + "blocks: tgirl\n";
    // "I" is no command of the log: no game writes it.
    EXPECT_EQ(start_puzzle_on_new_game(read_or_fail(top + "start: " + base64url_encode("SI") + "\ngoal: clear 1\n")),
              "byte 2 of the start does nothing with the puzzle's blocks (tgirl): no game writes such a log");
    // A T built already: nothing to do.
    const std::string t_on_the_floor = base64url_encode(std::string(19, 'S'));
    // Eighteen empty rows and the two drawn ones make the 20 of a target. The T that the start
    // drops lies in columns 3 to 5 with its fourth cell above column 4, exactly the cells asked
    // for, so no command would be left to play.
    EXPECT_EQ(start_puzzle_on_new_game(read_or_fail(top + "start: " + t_on_the_floor + "\ngoal: build\ntarget:\n" +
                                                    empty_rows(18) + "....T.....\n...TTT....\n")),
              "the target stands already at the end of the start");
}

} // namespace
