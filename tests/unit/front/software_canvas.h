// A picture to draw into without a window: the screen's off-screen picture, of the given
// size, for as long as the canvas lives; and the fixture base of the drawing tests.
#pragma once

#include "app/app.h"
#include "draw/draw.h"
#include "game/game.h"

#include "../../e2e/font_reference.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

// Fixture base of the drawing tests: the game, the shell, the palette steps and the fonts
// start from their initial state, and no font is left behind.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        reset_shell_state();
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

    // Number of pixels that are not black.
    long drawn_pixels() const
    {
        long n = 0;
        for (int y = 0; y < height(); y++) {
            for (int x = 0; x < width(); x++) {
                n += pixel(x, y) != 0 ? 1 : 0;
            }
        }
        return n;
    }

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
    const auto pic = font_reference::picture(text, x, y, scale, font_bmp());
    long differ = 0;
    std::string first;
    for (int py = y0; py < y1; py++) {
        for (int px = x0; px < x1; px++) {
            const std::uint32_t want = pic.at(px, py) == 1 ? 0xFFFFFF : 0x000000;
            const std::uint32_t got = canvas.pixel(px, py);
            if (got != want && differ++ == 0) {
                first = "(" + std::to_string(px) + "," + std::to_string(py) + ") is " + std::to_string(got) +
                        ", expected " + std::to_string(want);
            }
        }
    }
    if (differ == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\"" << text << "\" at (" << x << "," << y << ") scale " << scale << ": "
                                         << differ << " pixels differ, first " << first;
}

// The same over the whole canvas: the text and nothing else.
inline ::testing::AssertionResult shows_only_text(const software_canvas& canvas, std::string_view text, int x, int y,
                                                  int scale)
{
    return shows_only_text(canvas, text, x, y, scale, 0, 0, canvas.width(), canvas.height());
}
