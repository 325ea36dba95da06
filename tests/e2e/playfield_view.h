// The playfield as the end-to-end tests see it on the screen: the 10 x 20 cells of colour at
// either window size, boards of coloured cells to compare with, and ending a game with Esc to
// read the move log it wrote.
#pragma once

#include "harness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace e2e {

// Where things are for one window size: cell (x, y) covers block x block pixels from
// (field_x + x * block, y * block); the walls are one block wide on either side.
struct Layout {
    int width, height, block, field_x;
};
constexpr Layout kWindowed{1280, 720, 36, 460};
constexpr Layout kFullscreen{1920, 1080, 54, 690};

constexpr Rgb kCellBlack = 0x000000;
constexpr Rgb kCyan = 0x00FFFF;    // I
constexpr Rgb kMagenta = 0xFF00FF; // T

// The coloured cells of the playfield, (column, row) -> colour; every other cell is black.
using Board = std::map<std::pair<int, int>, Rgb>;

inline Board operator+(Board a, const Board& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

inline Rgb colour_of(const Board& board, int x, int y)
{
    auto it = board.find({x, y});
    return it == board.end() ? kCellBlack : it->second;
}

inline Board i_lying(int x, int y)
{ // cells x .. x+3 of row y
    return {{{x, y}, kCyan}, {{x + 1, y}, kCyan}, {{x + 2, y}, kCyan}, {{x + 3, y}, kCyan}};
}

inline Board t_pointing_up(int x, int y)
{ // (x, y) is the point
    return {{{x, y}, kMagenta}, {{x - 1, y + 1}, kMagenta}, {{x, y + 1}, kMagenta}, {{x + 1, y + 1}, kMagenta}};
}

// " (x,y)=#RRGGBB" for each coloured cell (" none" for none), for failure messages.
inline std::string describe(const Board& board)
{
    if (board.empty())
        return " none";
    std::string s;
    for (const auto& [cell, rgb] : board)
        s += " (" + std::to_string(cell.first) + "," + std::to_string(cell.second) + ")=" + rgb_hex(rgb);
    return s;
}

// Colour of the centre pixel of cell (x, y).
inline Rgb cell_colour(const Image& img, int x, int y, const Layout& l = kWindowed)
{
    return img.pixel(l.field_x + l.block * x + l.block / 2, l.block * y + l.block / 2);
}

// The board read off a screenshot, one centre pixel a cell.
inline Board board_on_screen(const Image& img, const Layout& l = kWindowed)
{
    Board b;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            if (const Rgb c = cell_colour(img, x, y, l); c != kCellBlack)
                b[{x, y}] = c;
    return b;
}

// Filled style: every pixel of each of the 200 cells has the cell's colour.
inline ::testing::AssertionResult filled(const Image& img, const Board& board, const Layout& l)
{
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) {
            const int px = l.field_x + x * l.block, py = y * l.block;
            auto r = all_pixels(img, px, py, px + l.block - 1, py + l.block - 1, colour_of(board, x, y));
            if (!r)
                return ::testing::AssertionFailure() << "cell (" << x << "," << y << "): " << r.message();
        }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult filled(const Image& img, const Board& board)
{
    return filled(img, board, kWindowed);
}

using BoardCheck = ::testing::AssertionResult (*)(const Image&, const Board&);

// Waits until `check` passes for `board`; on a timeout, says why the last screenshot failed
// and which cells were wanted.
inline ::testing::AssertionResult wait_for_board(GameProcess& game, const Board& board, BoardCheck check = filled,
                                                 Ms timeout = 2s)
{
    Image last;
    if (game.wait_until([&](const Image& img) { return static_cast<bool>(check(img, board)); }, timeout, &last))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << check(last, board).message()
                                         << "; wanted coloured cells:" << describe(board);
}

// Esc ends the game with status 0; the move log it wrote is returned.
inline std::string escape_and_read_log(GameProcess& game, const TempDir& dir, Ms timeout = 3s)
{
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(timeout), 0);
    return dir.read("omovelog.txt").value_or("<no omovelog.txt>");
}

} // namespace e2e
