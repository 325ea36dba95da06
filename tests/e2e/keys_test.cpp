// The keys as a player presses them in the real game: every command shows on the playfield
// (or on standard output), and the move log written at exit holds exactly the commands that
// took effect, in order.
#include "harness.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace {

// Playfield layout at 1280 x 720: cell (x, y) covers pixels (460 + 36x .., 36y ..), 36 wide.
constexpr int kCell = 36;
constexpr int kFieldX = 460;
constexpr Rgb kBlack = 0x000000;
constexpr Rgb kCyan = 0x00FFFF;     // I
constexpr Rgb kMagenta = 0xFF00FF;  // T

// The coloured cells of the playfield, (column, row) -> colour; every other cell is empty.
using Board = std::map<std::pair<int, int>, Rgb>;

Board operator+(Board a, const Board& b) {
    a.insert(b.begin(), b.end());
    return a;
}

Board i_lying(int x, int y) {  // cells x .. x+3 of row y
    return {{{x, y}, kCyan}, {{x + 1, y}, kCyan}, {{x + 2, y}, kCyan}, {{x + 3, y}, kCyan}};
}

Board i_standing(int x, int y) {  // rows y .. y+3 of column x
    return {{{x, y}, kCyan}, {{x, y + 1}, kCyan}, {{x, y + 2}, kCyan}, {{x, y + 3}, kCyan}};
}

const Board kTAtSpawn = {{{4, 0}, kMagenta}, {{3, 1}, kMagenta}, {{4, 1}, kMagenta}, {{5, 1}, kMagenta}};

Rgb colour_of(const Board& board, int x, int y) {
    auto it = board.find({x, y});
    return it == board.end() ? kBlack : it->second;
}

// Filled style: every pixel of each of the 200 cells has the cell's colour.
::testing::AssertionResult filled(const Image& img, const Board& board) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) {
            const int px = kFieldX + x * kCell, py = y * kCell;
            auto r = all_pixels(img, px, py, px + kCell - 1, py + kCell - 1, colour_of(board, x, y));
            if (!r) return ::testing::AssertionFailure() << "cell (" << x << "," << y << "): " << r.message();
        }
    return ::testing::AssertionSuccess();
}

// Outlined style: a coloured cell is a 35 x 35 outline starting one pixel in from the cell's
// top-left corner; its inside and the one-pixel gap along the cell's left and top edges stay
// black. Empty cells are black all over.
::testing::AssertionResult outlined(const Image& img, const Board& board) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) {
            const int px = kFieldX + x * kCell, py = y * kCell;
            const int last = kCell - 1;
            const Rgb c = colour_of(board, x, y);
            struct Part {
                const char* what;
                int x0, y0, x1, y1;
                Rgb rgb;
            };
            const Part parts[] = {
                {"left gap", px, py, px, py + last, kBlack},
                {"top gap", px, py, px + last, py, kBlack},
                {"outline top", px + 1, py + 1, px + last, py + 1, c},
                {"outline bottom", px + 1, py + last, px + last, py + last, c},
                {"outline left", px + 1, py + 1, px + 1, py + last, c},
                {"outline right", px + last, py + 1, px + last, py + last, c},
                {"inside", px + 2, py + 2, px + last - 1, py + last - 1, kBlack},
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

using BoardCheck = ::testing::AssertionResult (*)(const Image&, const Board&);

::testing::AssertionResult wait_for_board(GameProcess& game, const Board& board, BoardCheck check = filled,
                                          Ms timeout = 2s) {
    Image last;
    if (game.wait_until([&](const Image& img) { return static_cast<bool>(check(img, board)); }, timeout, &last))
        return ::testing::AssertionSuccess();
    return check(last, board);
}

// A key and what the playfield shows once the game has handled it.
struct Step {
    KeySym key;
    const char* name;
    Board board;
    BoardCheck check = filled;
};

::testing::AssertionResult play(GameProcess& game, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        game.tap(steps[i].key);
        if (auto r = wait_for_board(game, steps[i].board, steps[i].check); !r)
            return ::testing::AssertionFailure() << "after step " << i + 1 << " (" << steps[i].name << "): " << r.message();
    }
    return ::testing::AssertionSuccess();
}

// Esc ends the game with status 0; the move log it wrote is returned.
std::string escape_and_read_log(GameProcess& game, const TempDir& dir) {
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(3s), 0);
    return dir.read("omovelog.txt").value_or("<no omovelog.txt>");
}

struct KeysTest : ::testing::Test {
    TempDir dir = make_game_dir();
    GameProcess game{dir.path()};

    void SetUp() override {
        ASSERT_TRUE(game.enter_game());
        ASSERT_TRUE(wait_for_board(game, i_lying(3, 1)));
    }
};

TEST_F(KeysTest, LettersAndArrowsMoveOneCellAndABlockedMoveUpIsNotLogged) {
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

TEST_F(KeysTest, XAndZTurnTheIBothWaysAndATurnPastTheTopIsUndone) {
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

TEST_F(KeysTest, SOnTheFloorLocksTheBlockAndTheNextBlockIsATAtTheTop) {
    for (int i = 0; i < 18; ++i) game.tap(XK_s);
    ASSERT_TRUE(wait_for_board(game, i_lying(3, 19)));
    game.tap(XK_s);
    ASSERT_TRUE(wait_for_board(game, i_lying(3, 19) + kTAtSpawn));
    EXPECT_EQ(escape_and_read_log(game, dir), std::string(19, 'S'));
}

TEST_F(KeysTest, CHoldsTheBlockAndBringsItBackAtItsSpawnColumn) {
    ASSERT_TRUE(play(game, {
                               {XK_Left, "Left", i_lying(2, 1)},
                               {XK_c, "C: the I goes into hold, a T comes", kTAtSpawn},
                               {XK_c, "C: the I comes back where it spawned", i_lying(3, 1)},
                           }));
    EXPECT_EQ(escape_and_read_log(game, dir), "ACC");
}

TEST_F(KeysTest, EDrawsOutlinesAndQFillsAgainWithoutTouchingTheLog) {
    ASSERT_TRUE(play(game, {
                               {XK_e, "E", i_lying(3, 1), outlined},
                               {XK_a, "A while outlined", i_lying(2, 1), outlined},
                               {XK_q, "Q", i_lying(2, 1), filled},
                               {XK_q, "Q again", i_lying(2, 1), filled},
                           }));
    EXPECT_EQ(escape_and_read_log(game, dir), "A");
}

TEST_F(KeysTest, DigitSelectsASlotISavesAndPLoadsWhichCutsTheLogBack) {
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

TEST_F(KeysTest, BracketsPrintTheirMarkerLinesAndGoIntoTheLog) {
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

TEST_F(KeysTest, HoldingLeftMovesOneColumnHoweverLongItIsHeld) {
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
    while (XCheckWindowEvent(dpy, w, KeyPressMask, &ev)) ++presses;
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

TEST_F(KeysTest, ShiftAIsAAndKeysOutsideTheTableDoNothing) {
    game.press(XK_Shift_L);
    game.tap(XK_a);
    game.release(XK_Shift_L);
    ASSERT_TRUE(wait_for_board(game, i_lying(2, 1)));
    const std::size_t m = game.mark();
    for (KeySym k : {XK_F1, XK_space, XK_KP_5, XK_Tab}) game.tap(k);
    ASSERT_TRUE(play(game, {{XK_Right, "Right", i_lying(3, 1)}}));
    EXPECT_EQ(escape_and_read_log(game, dir), "AD");
    EXPECT_EQ(game.output().substr(m), "") << "keys outside the table printed something";
}

}  // namespace
}  // namespace e2e
