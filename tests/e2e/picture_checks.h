// Checks of a picture, whoever drew it: text against the font image, and pixels that are not
// black. A picture is seen through its size and a pixel getter, so the same checks serve the
// drawing unit tests' software canvas and the end-to-end tests' screenshots.
#pragma once

#include "font_reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace picture_checks {

// A picture to check: its size and its pixels as 0xRRGGBB.
struct picture_view {
    int width = 0;
    int height = 0;
    std::function<std::uint32_t(int x, int y)> pixel;
};

// A rectangle of pixels: x0, y0 inclusive, x1, y1 exclusive.
struct pixel_area {
    int x0, y0, x1, y1;
};

// What the text checks ask of the pixels of the area that no character cell covers (the
// ends of the shorter lines of a text of several lines, or the area around the text).
enum class outside_cells { black, unchecked };

namespace detail {
inline std::string hex(std::uint32_t rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
    return text;
}

inline bool fits(const picture_view& picture, const pixel_area& a)
{
    return a.x0 >= 0 && a.y0 >= 0 && a.x1 <= picture.width && a.y1 <= picture.height;
}
} // namespace detail

// The pixels of `area` are those of `text` drawn at (x, y) with `scale` in white on black:
// each lit pixel of a glyph in the font image is a white scale x scale square, everything
// else in its character cell is black, and so is the rest of the area unless `outside` says
// it is not checked. The failure names how many pixels differ and the first of them.
inline ::testing::AssertionResult shows_text(const picture_view& picture, const font_reference::font_image& font,
                                             std::string_view text, int x, int y, int scale, pixel_area area,
                                             outside_cells outside)
{
    if (!detail::fits(picture, area))
        return ::testing::AssertionFailure()
               << "the area x " << area.x0 << ".." << area.x1 - 1 << ", y " << area.y0 << ".." << area.y1 - 1
               << " of \"" << text << "\" does not fit the " << picture.width << "x" << picture.height << " picture";
    const auto expected_picture = font_reference::picture(text, x, y, scale, font);
    long differ = 0;
    std::string first;
    for (int py = area.y0; py < area.y1; py++) {
        for (int px = area.x0; px < area.x1; px++) {
            const int lit = expected_picture.at(px, py);
            if (lit < 0 && outside == outside_cells::unchecked)
                continue;
            const std::uint32_t want = lit == 1 ? 0xFFFFFF : 0x000000;
            const std::uint32_t got = picture.pixel(px, py);
            if (got != want && differ++ == 0)
                first = "(" + std::to_string(px) + "," + std::to_string(py) + ") is " + detail::hex(got) +
                        ", expected " + detail::hex(want);
        }
    }
    if (differ == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" at (" << x << "," << y << ") scale " << scale << ": "
                                         << differ << " pixels differ, first " << first;
}

// The same over the text's own character cells (their bounding box).
inline ::testing::AssertionResult shows_text(const picture_view& picture, const font_reference::font_image& font,
                                             std::string_view text, int x, int y, int scale, outside_cells outside)
{
    pixel_area cells{};
    font_reference::picture(text, x, y, scale, font).bounds(cells.x0, cells.y0, cells.x1, cells.y1);
    return shows_text(picture, font, text, x, y, scale, cells, outside);
}

// Number of pixels in `area` that are not black (none when the area leaves the picture).
inline long lit_pixels(const picture_view& picture, pixel_area area)
{
    if (!detail::fits(picture, area)) {
        ADD_FAILURE() << "the area x " << area.x0 << ".." << area.x1 - 1 << ", y " << area.y0 << ".." << area.y1 - 1
                      << " does not fit the " << picture.width << "x" << picture.height << " picture";
        return 0;
    }
    long lit = 0;
    for (int y = area.y0; y < area.y1; y++)
        for (int x = area.x0; x < area.x1; x++)
            lit += picture.pixel(x, y) != 0 ? 1 : 0;
    return lit;
}

// The same over the whole picture.
inline long lit_pixels(const picture_view& picture)
{
    return lit_pixels(picture, {0, 0, picture.width, picture.height});
}

} // namespace picture_checks
