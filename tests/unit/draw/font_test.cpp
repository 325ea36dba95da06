// The Morvat Font module: loading the image and its messages, scaled text laid out cell by
// cell, and rainbow text stepping through the palette one lit pixel at a time.
#include "draw/draw.h"
#include "game/game.h"
#include "software_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

class Font : public DrawingTest {};

std::string captured(const std::function<void()>& fn)
{
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST_F(Font, LoadingTheGameFontReportsItsSizes)
{
    software_canvas canvas(16, 16);
    ASSERT_TRUE(canvas.ready());
    morvat_font record{};
    const std::string out = captured([&] { record = load_font(game_font_path); });
    EXPECT_EQ(out, std::string("Loading font: ") + game_font_path +
                       "\ntexture width==760 height==8\nSize of loaded font is 8,8\n");
    EXPECT_EQ(record.char_width, 8);
    EXPECT_EQ(record.char_height, 8);
    ASSERT_NE(record.surface, nullptr);
    EXPECT_EQ(record.surface->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(record.surface->pitch, 4 * 760);
    EXPECT_NE(record.texture, nullptr);
    free_font(record);
}

// The glyph width is the image width / 95, truncated; the height is the image's.
TEST_F(Font, GlyphSizeComesFromTheImage)
{
    software_canvas canvas(16, 16);
    ASSERT_TRUE(canvas.ready());
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "morvat-font-size-test.bmp";
    struct size_case {
        int width, height, char_width;
    };
    for (const size_case c : {size_case{767, 8, 8}, size_case{475, 10, 5}, size_case{94, 3, 0}}) {
        SCOPED_TRACE(c.width);
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 24, SDL_PIXELFORMAT_RGB24);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(SDL_SaveBMP(image, path.c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(image);
        morvat_font record{};
        const std::string out = captured([&] { record = load_font(path.c_str()); });
        EXPECT_EQ(record.char_width, c.char_width);
        EXPECT_EQ(record.char_height, c.height);
        EXPECT_NE(
            out.find("Size of loaded font is " + std::to_string(c.char_width) + "," + std::to_string(c.height) + "\n"),
            std::string::npos)
            << out;
        free_font(record);
    }
    std::filesystem::remove(path);
}

TEST_F(Font, AnImageThatCannotBeReadGivesAnEmptyRecord)
{
    software_canvas canvas(16, 16);
    ASSERT_TRUE(canvas.ready());
    const std::filesystem::path junk = std::filesystem::temp_directory_path() / "morvat-font-junk-test.bmp";
    std::FILE* f = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("this is no picture", f);
    std::fclose(f);
    for (const std::string& path : {std::string("/nonexistent/morvat/font.bmp"), junk.string()}) {
        SCOPED_TRACE(path);
        morvat_font record{1, 1, nullptr, nullptr};
        const std::string out = captured([&] { record = load_font(path.c_str()); });
        const std::string head = "Loading font: " + path + "\nSDL could not load image! SDL_Error: ";
        ASSERT_EQ(out.substr(0, head.size()), head);
        EXPECT_GT(out.size(), head.size() + 1); // SDL's reason
        EXPECT_EQ(out.back(), '\n');
        EXPECT_EQ(out.find('\n', head.size()), out.size() - 1); // nothing after it
        EXPECT_EQ(record.surface, nullptr);
        EXPECT_EQ(record.texture, nullptr);
        EXPECT_EQ(record.char_width, 0);
        EXPECT_EQ(record.char_height, 0);
        free_font(record); // harmless on an empty record
    }
    std::filesystem::remove(junk);
}

TEST_F(Font, WithoutARendererTheImageIsKeptButNoTextureMade)
{
    ASSERT_EQ(renderer, nullptr);
    morvat_font record{};
    const std::string out = captured([&] { record = load_font(game_font_path); });
    const std::string head =
        std::string("Loading font: ") + game_font_path + "\nSDL could not load texture from surface! SDL_Error: ";
    EXPECT_EQ(out.substr(0, head.size()), head);
    EXPECT_EQ(out.find('\n', head.size()), out.size() - 1);
    EXPECT_NE(record.surface, nullptr);
    EXPECT_EQ(record.texture, nullptr);
    EXPECT_EQ(record.char_width, 0);
    EXPECT_EQ(record.char_height, 0);
    free_font(record);
}

// Scaled text, compared with the font image over the whole canvas.
TEST_F(Font, ScaledTextCopiesEachGlyphIntoItsCell)
{
    software_canvas canvas(240, 160);
    ASSERT_TRUE(canvas.ready());
    canvas.load_game_font();
    struct layout_case {
        const char* text;
        int x, y, scale;
    };
    const layout_case cases[] = {
        {"A\nB", 10, 20, 2},        // B under A at x 10, not at 0
        {"A\n\nB\n", 10, 20, 2},    // an empty line between; the last newline draws nothing
        {" ~ !", 3, 5, 3},          // the space is a blank cell; the last glyph is the tilde
        {"Hi\tyo", 0, 0, 1},        // a tab is no glyph: a blank cell, and "yo" one cell on
        {"\x7f\x01\xc3Z", 7, 9, 4}, // outside 32..126: blank cells
        {"", 5, 5, 5},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        canvas.clear();
        const std::string out = captured([&] { draw_text_scaled(c.text, c.x, c.y, c.scale); });
        EXPECT_EQ(out, "");
        EXPECT_TRUE(shows_only_text(canvas, c.text, c.x, c.y, c.scale));
    }
    // The cells of "A\nB" at (10, 20), scale 2, explicitly.
    canvas.clear();
    draw_text_scaled("A\nB", 10, 20, 2);
    EXPECT_TRUE(shows_only_text(canvas, "A", 10, 20, 2, 10, 20, 26, 36));
    EXPECT_TRUE(shows_only_text(canvas, "B", 10, 36, 2, 10, 36, 26, 52));
}

TEST_F(Font, ScaledTextWithoutATextureReportsEveryCharacter)
{
    software_canvas canvas(64, 64);
    ASSERT_TRUE(canvas.ready());
    font = morvat_font{8, 8, nullptr, nullptr};
    const std::string out = captured([] { draw_text_scaled("ab\nc", 0, 0, 1); });
    const std::string line = "RenderCopy Error SDL_Error: ";
    size_t lines = 0;
    for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
        lines++;
    }
    EXPECT_EQ(lines, 3u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
    EXPECT_EQ(canvas.drawn_pixels(), 0);
}

// Rainbow text: the k-th lit pixel in reading order (row by row within a glyph, glyph after
// glyph, across newlines) is a square in the palette colour k steps after the start.
TEST_F(Font, RainbowTextPaintsLitPixelsInSuccessivePaletteColours)
{
    software_canvas canvas(200, 120);
    ASSERT_TRUE(canvas.ready());
    canvas.load_game_font();
    make_rainbow_palette(40);
    struct rainbow_case {
        const char* text;
        int x, y, scale, start;
    };
    const rainbow_case cases[] = {
        {"A", 5, 6, 1, 230},     // wraps from 239 to 0 inside the glyph
        {"Qo\n g", 10, 4, 3, 0}, // runs on across the newline
        {"M", 0, 0, 2, 239},
    };
    for (const rainbow_case& c : cases) {
        SCOPED_TRACE(c.text);
        canvas.clear();
        morvat_palette_index = c.start;
        draw_text_rainbow(c.text, c.x, c.y, c.scale);
        const auto squares = font_reference::lit_squares(c.text, c.x, c.y, c.scale, font_bmp());
        ASSERT_GT(squares.size(), 10u);
        EXPECT_EQ(morvat_palette_index, static_cast<int32_t>((c.start + squares.size()) % 240));
        for (size_t k = 0; k < squares.size(); k++) {
            const uint32_t want = static_cast<uint32_t>(morvat_palette[(c.start + k) % 240]);
            for (int dy = 0; dy < c.scale; dy++) {
                for (int dx = 0; dx < c.scale; dx++) {
                    ASSERT_EQ(canvas.pixel(squares[k].x + dx, squares[k].y + dy), want) << "square " << k;
                }
            }
        }
        EXPECT_EQ(canvas.drawn_pixels(), static_cast<long>(squares.size()) * c.scale * c.scale);
    }
    // A glyph without lit pixels, and no text at all, draw nothing and keep the colour.
    canvas.clear();
    for (const char* text : {" ", "", "  \n "}) {
        morvat_palette_index = 77;
        draw_text_rainbow(text, 0, 0, 4);
        EXPECT_EQ(morvat_palette_index, 77);
    }
    EXPECT_EQ(canvas.drawn_pixels(), 0);
}

TEST_F(Font, RainbowTextWithoutAnImageDrawsNothing)
{
    software_canvas canvas(64, 64);
    ASSERT_TRUE(canvas.ready());
    make_rainbow_palette(40);
    font = morvat_font{8, 8, nullptr, nullptr};
    morvat_palette_index = 12;
    draw_text_rainbow("Morvat Quob", 0, 0, 2);
    EXPECT_EQ(morvat_palette_index, 12);
    EXPECT_EQ(canvas.drawn_pixels(), 0);
}

// A pixel is lit when its red, green or blue is non-zero, whatever its alpha.
TEST_F(Font, OnlyColourNotAlphaMakesAPixelLit)
{
    software_canvas canvas(64, 16);
    ASSERT_TRUE(canvas.ready());
    make_rainbow_palette(40);
    // A font of 1 x 1 glyphs: '!' is opaque black, '"' transparent blue 1, '#' transparent
    // black, '$' opaque white.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 95, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(image, nullptr);
    auto* pixels = static_cast<uint32_t*>(image->pixels);
    pixels[1] = 0xFF000000;
    pixels[2] = 0x00000001;
    pixels[3] = 0x00000000;
    pixels[4] = 0xFFFFFFFF;
    font = morvat_font{1, 1, image, nullptr};
    morvat_palette_index = 0;
    draw_text_rainbow("!\"#$", 0, 0, 4);
    EXPECT_EQ(morvat_palette_index, 2);
    EXPECT_EQ(canvas.pixel(1, 1), 0u);                                        // '!'
    EXPECT_EQ(canvas.pixel(5, 1), static_cast<uint32_t>(morvat_palette[0]));  // '"'
    EXPECT_EQ(canvas.pixel(9, 1), 0u);                                        // '#'
    EXPECT_EQ(canvas.pixel(13, 1), static_cast<uint32_t>(morvat_palette[1])); // '$'
    EXPECT_EQ(canvas.drawn_pixels(), 2 * 16);
    font = morvat_font{};
    SDL_FreeSurface(image);
}

} // namespace
