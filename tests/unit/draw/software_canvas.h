// A picture to draw into without a window: the screen's off-screen picture, of the given
// size, for as long as the canvas lives; and the fixture base of the drawing tests.
#pragma once

#include "draw/draw.h"
#include "game/game.h"

#include "../../e2e/font_reference.h"
#include "../../e2e/picture_checks.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

// Fixture base of the drawing tests: the game, the drawing state, the palette steps and the fonts
// start from their initial state, and no font is left behind.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        reset_drawing_state();
    }
    void TearDown() override { font = main_font = morvat_font{}; }
};

constexpr const char* game_font_path = MORVAT_SOURCE_DIR "/font/FreeBASIC Font 8.bmp";

class software_canvas {
public:
    software_canvas(int width, int height)
    {
        screen_width = width;
        screen_height = height;
        ready_ = open_offscreen_screen() != 0;
        clear();
    }
    ~software_canvas()
    {
        if (font_loaded_) {
            free_font(main_font);
            main_font = font = morvat_font{};
        }
        close_offscreen_screen();
    }
    software_canvas(const software_canvas&) = delete;
    software_canvas& operator=(const software_canvas&) = delete;

    // Back to all black.
    void clear()
    {
        if (renderer != nullptr) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }
    }

    bool ready() const { return ready_; }

    // Loads the game's font as start-up does: into main_font, copied into font. Freed with
    // the canvas. Its messages go to stdout.
    void load_game_font()
    {
        main_font = load_font(game_font_path);
        font = main_font;
        font_loaded_ = true;
    }

    int width() const { return offscreen_surface->w; }
    int height() const { return offscreen_surface->h; }

    // Colour 0xRRGGBB at (x, y), after everything drawn so far has reached the surface.
    std::uint32_t pixel(int x, int y) const { return offscreen_pixel(x, y); }

    // The canvas for the picture checks.
    picture_checks::picture_view view() const
    {
        return {width(), height(), [this](int x, int y) { return pixel(x, y); }};
    }

    // Number of pixels that are not black.
    long drawn_pixels() const { return picture_checks::lit_pixels(view()); }

private:
    bool ready_ = false;
    bool font_loaded_ = false;
};

inline const font_reference::font_image& font_bmp()
{
    static const font_reference::font_image image = font_reference::load_font_image(game_font_path);
    return image;
}

// The pixels of the canvas in the rectangle x0..x1-1, y0..y1-1 are exactly those of `text`
// drawn at (x, y) with `scale` in white on black: each glyph pixel of the font image becomes
// a scale x scale square, and everything else in the rectangle is black.
inline ::testing::AssertionResult shows_only_text(const software_canvas& canvas, std::string_view text, int x, int y,
                                                  int scale, int x0, int y0, int x1, int y1)
{
    return picture_checks::shows_text(canvas.view(), font_bmp(), text, x, y, scale, {x0, y0, x1, y1},
                                      picture_checks::outside_cells::black);
}

// The same over the whole canvas: the text and nothing else.
inline ::testing::AssertionResult shows_only_text(const software_canvas& canvas, std::string_view text, int x, int y,
                                                  int scale)
{
    return shows_only_text(canvas, text, x, y, scale, 0, 0, canvas.width(), canvas.height());
}
