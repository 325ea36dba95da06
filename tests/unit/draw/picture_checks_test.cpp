// The picture checks every drawing test leans on must fail on a wrong picture: a text check
// that passed anything would make every text assertion of the unit and end-to-end tests
// hollow. Checked on plain pixel arrays, built from the font image.
#include "software_canvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using picture_checks::outside_cells;
using picture_checks::picture_view;
using picture_checks::pixel_area;

// A width x height picture in memory, all black to begin with.
struct memory_picture {
    int width, height;
    std::vector<std::uint32_t> pixels;

    memory_picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    std::uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    picture_view view() const
    {
        return {width, height, [this](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }};
    }

    // Paints `text` as the game draws it: the lit glyph pixels white.
    void draw(std::string_view text, int x, int y, int scale)
    {
        const auto expected = font_reference::picture(text, x, y, scale, font_bmp());
        for (int py = 0; py < height; py++) {
            for (int px = 0; px < width; px++) {
                if (expected.at(px, py) == 1) {
                    at(px, py) = 0xFFFFFF;
                }
            }
        }
    }
};

// "AB\nC" at (2, 3), scale 2, on a 40 x 40 picture: "AB" covers x 2..33, y 3..18, and "C"
// x 2..17, y 19..34.
constexpr std::string_view sample_text = "AB\nC";
constexpr int text_x = 2, text_y = 3, text_scale = 2;
constexpr pixel_area whole = {0, 0, 40, 40};

TEST(PictureChecks, TextCheckPassesTheRightPictureAndFailsAWrongPixel)
{
    memory_picture picture(40, 40);
    picture.draw(sample_text, text_x, text_y, text_scale);
    EXPECT_TRUE(picture_checks::shows_text(picture.view(), font_bmp(), sample_text, text_x, text_y, text_scale, whole,
                                           outside_cells::black));
    EXPECT_TRUE(picture_checks::shows_text(picture.view(), font_bmp(), sample_text, text_x, text_y, text_scale,
                                           outside_cells::black));

    // A lit glyph pixel turned grey, then an unlit pixel of a cell turned white: both fail.
    const auto squares = font_reference::lit_squares(sample_text, text_x, text_y, text_scale, font_bmp());
    ASSERT_FALSE(squares.empty());
    memory_picture dimmed = picture;
    dimmed.at(squares[0].x, squares[0].y) = 0x808080;
    const auto dim = picture_checks::shows_text(dimmed.view(), font_bmp(), sample_text, text_x, text_y, text_scale,
                                                outside_cells::unchecked);
    EXPECT_FALSE(dim);
    EXPECT_NE(std::string(dim.message()).find("1 pixels differ"), std::string::npos) << dim.message();

    memory_picture spotted = picture;
    spotted.at(text_x, text_y) = 0xFFFFFF; // the top-left pixel of "A" is unlit in the font
    ASSERT_EQ(picture.at(text_x, text_y), 0u);
    EXPECT_FALSE(picture_checks::shows_text(spotted.view(), font_bmp(), sample_text, text_x, text_y, text_scale,
                                            outside_cells::unchecked));
}

TEST(PictureChecks, PixelsOutsideTheCellsCountOnlyWhenAskedToBeBlack)
{
    memory_picture picture(40, 40);
    picture.draw(sample_text, text_x, text_y, text_scale);
    picture.at(30, 25) = 0x00FF00; // right of "C", inside the text's bounds
    picture.at(38, 1) = 0x00FF00;  // beyond the text's bounds
    EXPECT_TRUE(picture_checks::shows_text(picture.view(), font_bmp(), sample_text, text_x, text_y, text_scale,
                                           outside_cells::unchecked));
    EXPECT_FALSE(picture_checks::shows_text(picture.view(), font_bmp(), sample_text, text_x, text_y, text_scale,
                                            outside_cells::black));
    picture.at(30, 25) = 0;
    EXPECT_TRUE(picture_checks::shows_text(picture.view(), font_bmp(), sample_text, text_x, text_y, text_scale,
                                           outside_cells::black));
    EXPECT_FALSE(picture_checks::shows_text(picture.view(), font_bmp(), sample_text, text_x, text_y, text_scale, whole,
                                            outside_cells::black));
}

TEST(PictureChecks, AnAreaLeavingThePictureFails)
{
    memory_picture picture(40, 40);
    const auto too_wide =
        picture_checks::shows_text(picture.view(), font_bmp(), "", 0, 0, 1, {0, 0, 41, 40}, outside_cells::black);
    EXPECT_FALSE(too_wide);
    EXPECT_NE(std::string(too_wide.message()).find("does not fit the 40x40 picture"), std::string::npos)
        << too_wide.message();
    // Text drawn partly off the picture cannot be checked either.
    EXPECT_FALSE(picture_checks::shows_text(picture.view(), font_bmp(), "AB", 30, 0, 1, outside_cells::unchecked));
}

TEST(PictureChecks, LitPixelsCountsEveryPixelThatIsNotBlack)
{
    memory_picture picture(40, 40);
    EXPECT_EQ(picture_checks::lit_pixels(picture.view()), 0);
    picture.draw(sample_text, text_x, text_y, text_scale);
    const auto squares = font_reference::lit_squares(sample_text, text_x, text_y, text_scale, font_bmp());
    const long glyph_pixels = static_cast<long>(squares.size()) * text_scale * text_scale;
    EXPECT_EQ(picture_checks::lit_pixels(picture.view()), glyph_pixels);
    picture.at(39, 39) = 0x000001; // the dimmest blue is not black
    EXPECT_EQ(picture_checks::lit_pixels(picture.view()), glyph_pixels + 1);
    EXPECT_EQ(picture_checks::lit_pixels(picture.view(), {39, 39, 40, 40}), 1);
    EXPECT_EQ(picture_checks::lit_pixels(picture.view(), {0, 0, 2, 3}), 0); // left of and above the text
}

} // namespace
