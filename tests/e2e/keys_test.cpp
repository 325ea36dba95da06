// The keys as a player presses them in the real game: every command shows on the playfield
// (or on standard output), and the move log written at exit holds exactly the commands that
// took effect, in order.
#include "harness.h"
#include "playfield_view.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace e2e {
namespace {

Board i_standing(int x, int y)
{ // rows y .. y+3 of column x
    return {{{x, y}, kCyan}, {{x, y + 1}, kCyan}, {{x, y + 2}, kCyan}, {{x, y + 3}, kCyan}};
}

const Board kTAtSpawn = t_pointing_up(4, 0);

// Outlined style: a coloured cell is a 35 x 35 outline starting one pixel in from the cell's
// top-left corner; its inside and the one-pixel gap along the cell's left and top edges stay
// black. Empty cells are black all over.
::testing::AssertionResult outlined(const Image& img, const Board& board)
{
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) {
            const int px = kWindowed.field_x + x * kWindowed.block, py = y * kWindowed.block;
            const int last = kWindowed.block - 1;
            const Rgb c = colour_of(board, x, y);
            struct Part {
                const char* what;
                int x0, y0, x1, y1;
                Rgb rgb;
            };
            const Part parts[] = {
                {"left gap", px, py, px, py + last, kCellBlack},
                {"top gap", px, py, px + last, py, kCellBlack},
                {"outline top", px + 1, py + 1, px + last, py + 1, c},
                {"outline bottom", px + 1, py + last, px + last, py + last, c},
                {"outline left", px + 1, py + 1, px + 1, py + last, c},
                {"outline right", px + last, py + 1, px + last, py + last, c},
                {"inside", px + 2, py + 2, px + last - 1, py + last - 1, kCellBlack},
            };
            for (const Part& p : parts) {
                auto r = all_pixels(img, p.x0, p.y0, p.x1, p.y1, p.rgb);
                if (!r)
                    return ::testing::AssertionFailure()
                           << "cell (" << x << "," << y << ") " << p.what << ": " << r.message();
            }
        }
    return ::testing::AssertionSuccess();
}

// A key and what the playfield shows once the game has handled it.
struct Step {
    KeySym key;
    const char* name;
    Board board;
    BoardCheck check = filled;
};

::testing::AssertionResult play(GameProcess& game, const std::vector<Step>& steps)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        game.tap(steps[i].key);
        if (auto r = wait_for_board(game, steps[i].board, steps[i].check); !r)
            return ::testing::AssertionFailure()
                   << "after step " << i + 1 << " (" << steps[i].name << "): " << r.message();
    }
    return ::testing::AssertionSuccess();
}

struct KeysTest : ::testing::Test {
    TempDir dir = make_game_dir();
    GameProcess game{dir.path()};

    void SetUp() override
    {
        ASSERT_TRUE(game.enter_game());
        ASSERT_TRUE(wait_for_board(game, i_lying(3, 1)));
    }
};

TEST_F(KeysTest, LettersAndArrowsMoveOneCellAndABlockedMoveUpIsNotLogged)
{
    ASSERT_TRUE(play(game, {
                               {XK_Left, "Left", i_lying(2, 1)},
                               {XK_Right, "Right", i_lying(3, 1)},
                               {XK_d, "D", i_lying(4, 1)},
                               {XK_a, "A", i_lying(3, 1)},
                               {XK_Down, "Down", i_lying(3, 2)},
                               {XK_s, "S", i_lying(3, 3)},
                               {XK_Up, "Up", i_lying(3, 2)},
                               {XK_w, "W", i_lying(3, 1)},
                               {XK_w, "W into row 0", i_lying(3, 0)},
                               {XK_w, "W at the top", i_lying(3, 0)},
                           }));
    EXPECT_EQ(escape_and_read_log(game, dir), "ADDASSWWW");
}

TEST_F(KeysTest, XAndZTurnTheIBothWaysAndATurnPastTheTopIsUndone)
{
    ASSERT_TRUE(play(game, {
                               {XK_x, "X", i_standing(5, 0)},
                               {XK_z, "Z back", i_lying(3, 1)},
                               {XK_z, "Z", i_standing(4, 0)},
                               {XK_x, "X back", i_lying(3, 1)},
                               {XK_w, "W", i_lying(3, 0)},
                           }));
    const std::size_t m = game.mark();
    // Standing up in row 0 would reach above the playfield: the turn is refused.
    ASSERT_TRUE(play(game, {{XK_x, "X in row 0", i_lying(3, 0)}}));
    EXPECT_EQ(escape_and_read_log(game, dir), "XZZXW");
    const std::string out = game.output().substr(m);
    const std::string refused = "Block is not T. No action will be taken.";
    EXPECT_NE(out.find(refused), std::string::npos) << out;
    EXPECT_EQ(out.find(refused), out.rfind(refused)) << "printed more than once:\n" << out;
}

TEST_F(KeysTest, SOnTheFloorLocksTheBlockAndTheNextBlockIsATAtTheTop)
{
    for (int i = 0; i < 18; ++i)
        game.tap(XK_s);
    ASSERT_TRUE(wait_for_board(game, i_lying(3, 19)));
    game.tap(XK_s);
    ASSERT_TRUE(wait_for_board(game, i_lying(3, 19) + kTAtSpawn));
    EXPECT_EQ(escape_and_read_log(game, dir), std::string(19, 'S'));
}

TEST_F(KeysTest, CHoldsTheBlockAndBringsItBackAtItsSpawnColumn)
{
    ASSERT_TRUE(play(game, {
                               {XK_Left, "Left", i_lying(2, 1)},
                               {XK_c, "C: the I goes into hold, a T comes", kTAtSpawn},
                               {XK_c, "C: the I comes back where it spawned", i_lying(3, 1)},
                           }));
    EXPECT_EQ(escape_and_read_log(game, dir), "ACC");
}

TEST_F(KeysTest, EDrawsOutlinesAndQFillsAgainWithoutTouchingTheLog)
{
    ASSERT_TRUE(play(game, {
                               {XK_e, "E", i_lying(3, 1), outlined},
                               {XK_a, "A while outlined", i_lying(2, 1), outlined},
                               {XK_q, "Q", i_lying(2, 1), filled},
                               {XK_q, "Q again", i_lying(2, 1), filled},
                           }));
    EXPECT_EQ(escape_and_read_log(game, dir), "A");
}

TEST_F(KeysTest, DigitSelectsASlotISavesAndPLoadsWhichCutsTheLogBack)
{
    ASSERT_TRUE(play(game, {{XK_Left, "Left", i_lying(2, 1)}}));
    std::size_t m = game.mark();
    game.tap(XK_7);
    ASSERT_TRUE(game.wait_for_output("State 7 selected.\n", 2s, m));
    m = game.mark();
    game.tap(XK_i);
    ASSERT_TRUE(game.wait_for_output("State 7 saved\n", 2s, m));
    ASSERT_TRUE(play(game, {{XK_d, "D after the save", i_lying(3, 1)}}));
    m = game.mark();
    game.tap(XK_p);
    ASSERT_TRUE(game.wait_for_output("State 7 loaded\n", 2s, m));
    ASSERT_TRUE(wait_for_board(game, i_lying(2, 1)));
    m = game.mark();
    game.tap(XK_3);
    ASSERT_TRUE(game.wait_for_output("State 3 selected.\n", 2s, m));
    m = game.mark();
    game.tap(XK_p);
    ASSERT_TRUE(game.wait_for_output("State 3 has not be saved yet! Nothing to load!\n", 2s, m));
    ASSERT_TRUE(play(game, {{XK_s, "S", i_lying(2, 2)}}));
    // The load took the log back to the save: the 'D' made after it is gone.
    EXPECT_EQ(escape_and_read_log(game, dir), "AS");
}

TEST_F(KeysTest, BracketsPrintTheirMarkerLinesAndGoIntoTheLog)
{
    std::size_t m = game.mark();
    game.tap(XK_bracketleft);
    ASSERT_TRUE(game.wait_for_output("SDLK_LEFTBRACKET:\nBeginning of Loop\n", 2s, m));
    ASSERT_TRUE(play(game, {{XK_a, "A", i_lying(2, 1)}}));
    m = game.mark();
    game.tap(XK_bracketright);
    ASSERT_TRUE(game.wait_for_output("SDLK_LEFTBRACKET:\nEnd of Loop. Reset to beginning.\n", 2s, m));
    EXPECT_TRUE(wait_for_board(game, i_lying(2, 1)));
    EXPECT_EQ(escape_and_read_log(game, dir), "[A]");
}

TEST_F(KeysTest, HoldingLeftMovesOneColumnHoweverLongItIsHeld)
{
    // Watch the key presses the window receives, to be sure the server really repeated the
    // held key (otherwise this test would prove nothing).
    _XDisplay* dpy = game.server().display();
    const Window w = game.window();
    XSelectInput(dpy, w, KeyPressMask);
    XSync(dpy, False);
    game.hold(XK_Left, 1000ms);
    XSync(dpy, False);
    int presses = 0;
    XEvent ev;
    while (XCheckWindowEvent(dpy, w, KeyPressMask, &ev))
        ++presses;
    XSelectInput(dpy, w, NoEventMask);
    XSync(dpy, False);
    EXPECT_GE(presses, 3) << "the held key was not repeated by the X server";

    // Right after the hold proves every repeat has been handled: one column back to spawn.
    ASSERT_TRUE(play(game, {
                               {XK_Right, "Right after the hold", i_lying(3, 1)},
                               {XK_Left, "a new Left press", i_lying(2, 1)},
                           }));
    EXPECT_EQ(escape_and_read_log(game, dir), "ADA");
}

TEST_F(KeysTest, ShiftAIsAAndKeysOutsideTheTableDoNothing)
{
    game.press(XK_Shift_L);
    game.tap(XK_a);
    game.release(XK_Shift_L);
    ASSERT_TRUE(wait_for_board(game, i_lying(2, 1)));
    const std::size_t m = game.mark();
    for (KeySym k : {XK_F1, XK_space, XK_KP_5, XK_Tab})
        game.tap(k);
    ASSERT_TRUE(play(game, {{XK_Right, "Right", i_lying(3, 1)}}));
    EXPECT_EQ(escape_and_read_log(game, dir), "AD");
    EXPECT_EQ(game.output().substr(m), "") << "keys outside the table printed something";
}

} // namespace
} // namespace e2e
