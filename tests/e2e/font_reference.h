// What text should look like on the screen, worked out straight from the font image file
// (no SDL): the BMP is parsed here, so a picture drawn by the game can be compared with
// the glyphs it was meant to copy. Also the 240-colour rainbow, recomputed from its
// definition. Used by the end-to-end screen tests and the drawing unit tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace font_reference {

// The font image as a mask of lit pixels (any colour but black).
struct font_image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> lit; // row-major, top row first

    int char_width() const { return width / 95; }
    int char_height() const { return height; }
    bool pixel_lit(int x, int y) const { return lit[static_cast<std::size_t>(y) * width + x] != 0; }
    // Pixel (col, row) of the glyph of `c`; characters outside 32..126 have no lit pixel.
    bool glyph_lit(unsigned char c, int col, int row) const
    {
        if (c < 32 || c > 126)
            return false;
        return pixel_lit((c - 32) * char_width() + col, row);
    }
    int lit_count(unsigned char c) const
    {
        int n = 0;
        for (int r = 0; r < char_height(); r++)
            for (int k = 0; k < char_width(); k++)
                n += glyph_lit(c, k, r) ? 1 : 0;
        return n;
    }
};

namespace detail {
inline std::uint32_t le(const std::string& d, std::size_t at, int bytes)
{
    if (at + bytes > d.size())
        throw std::runtime_error("font image: truncated header");
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = (v << 8) | static_cast<unsigned char>(d[at + i]);
    return v;
}
} // namespace detail

// Reads an uncompressed 24- or 32-bit BMP (bottom-up or top-down).
inline font_image load_font_image(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M')
        throw std::runtime_error(path + " is not a BMP");
    const std::uint32_t offset = detail::le(d, 10, 4);
    const int width = static_cast<std::int32_t>(detail::le(d, 18, 4));
    const int signed_height = static_cast<std::int32_t>(detail::le(d, 22, 4));
    const int bpp = static_cast<int>(detail::le(d, 28, 2));
    const std::uint32_t compression = detail::le(d, 30, 4);
    if ((bpp != 24 && bpp != 32) || (compression != 0 && !(bpp == 32 && compression == 3)))
        throw std::runtime_error(path + ": unsupported BMP layout");
    const bool bottom_up = signed_height > 0;
    const int height = bottom_up ? signed_height : -signed_height;
    const std::size_t stride = (static_cast<std::size_t>(width) * (bpp / 8) + 3) / 4 * 4;
    if (offset + stride * height > d.size())
        throw std::runtime_error(path + ": truncated pixels");

    font_image img;
    img.width = width;
    img.height = height;
    img.lit.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; y++) {
        const std::size_t row = offset + stride * static_cast<std::size_t>(bottom_up ? height - 1 - y : y);
        for (int x = 0; x < width; x++) {
            const std::size_t p = row + static_cast<std::size_t>(x) * (bpp / 8);
            const bool lit = d[p] != 0 || d[p + 1] != 0 || d[p + 2] != 0; // blue, green, red
            img.lit[static_cast<std::size_t>(y) * width + x] = lit ? 1 : 0;
        }
    }
    return img;
}

// One character cell of laid-out text: its character and the top-left pixel of its cell.
struct cell {
    unsigned char c;
    int x, y;
};

// Where each character of `text` goes when drawn at (x, y) with `scale`: cells side by side,
// a newline back to the starting x and one text row down.
inline std::vector<cell> layout(std::string_view text, int x, int y, int scale, const font_image& f)
{
    std::vector<cell> cells;
    const int x0 = x;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            x = x0;
            y += f.char_height() * scale;
            continue;
        }
        cells.push_back({c, x, y});
        x += f.char_width() * scale;
    }
    return cells;
}

// The expected picture of `text` drawn at (x, y) with `scale`, white on black, as a
// function of absolute pixel position: 1 lit, 0 unlit, -1 not covered by any cell.
struct text_picture {
    const font_image* font;
    std::vector<cell> cells;
    int scale;

    int at(int px, int py) const
    {
        const int cw = font->char_width() * scale;
        const int ch = font->char_height() * scale;
        int result = -1;
        for (const cell& c : cells) {
            if (px < c.x || py < c.y || px >= c.x + cw || py >= c.y + ch)
                continue;
            result = font->glyph_lit(c.c, (px - c.x) / scale, (py - c.y) / scale) ? 1 : 0;
        }
        return result;
    }
    // Bounding box of all cells (x0, y0 inclusive; x1, y1 exclusive).
    void bounds(int& x0, int& y0, int& x1, int& y1) const
    {
        x0 = y0 = 1 << 30;
        x1 = y1 = -(1 << 30);
        for (const cell& c : cells) {
            x0 = std::min(x0, c.x);
            y0 = std::min(y0, c.y);
            x1 = std::max(x1, c.x + font->char_width() * scale);
            y1 = std::max(y1, c.y + font->char_height() * scale);
        }
    }
};

inline text_picture picture(std::string_view text, int x, int y, int scale, const font_image& f)
{
    return text_picture{&f, layout(text, x, y, scale, f), scale};
}

// A lit glyph pixel as drawn on the screen: the square it covers, in reading order (row by
// row within a glyph, glyph after glyph), which is the order rainbow text colours them in.
struct lit_square {
    int x, y;
};

inline std::vector<lit_square> lit_squares(std::string_view text, int x, int y, int scale, const font_image& f)
{
    std::vector<lit_square> squares;
    for (const cell& c : layout(text, x, y, scale, f))
        for (int r = 0; r < f.char_height(); r++)
            for (int k = 0; k < f.char_width(); k++)
                if (f.glyph_lit(c.c, k, r))
                    squares.push_back({c.x + k * scale, c.y + r * scale});
    return squares;
}

// The rainbow of 6 * 40 hues: red, yellow, green, cyan, blue, magenta and back, 40 steps
// between neighbours, each channel level L shown as L * 255 / 40.
inline std::vector<std::uint32_t> rainbow_240()
{
    constexpr int n = 40;
    std::vector<std::uint32_t> colours;
    auto put = [&](int r, int g, int b) {
        colours.push_back(static_cast<std::uint32_t>((r * 255 / n) << 16 | (g * 255 / n) << 8 | (b * 255 / n)));
    };
    for (int t = 0; t < n; t++)
        put(n, t, 0); // red -> yellow
    for (int t = 0; t < n; t++)
        put(n - t, n, 0); // yellow -> green
    for (int t = 0; t < n; t++)
        put(0, n, t); // green -> cyan
    for (int t = 0; t < n; t++)
        put(0, n - t, n); // cyan -> blue
    for (int t = 0; t < n; t++)
        put(t, 0, n); // blue -> magenta
    for (int t = 0; t < n; t++)
        put(n, 0, n - t); // magenta -> red
    return colours;
}

} // namespace font_reference
