// make_icon: draws the game's application icon.
//
//   make_icon SIZE OUTPUT.png   a SIZE x SIZE PNG (8-bit RGB), e.g. 48
//   make_icon -svg OUTPUT.svg   the same picture as a scalable SVG
//   make_icon -maskable SIZE OUTPUT.png   the picture inside the safe zone of a maskable icon
//                                         (a web app's), on black: whatever shape the system
//                                         cuts the icon to, the picture stays whole
//
// The picture is a corner of the playfield as the game draws it: filled cells in the seven
// block colours on black between grey walls, a T block coming in above a small stack that
// holds every other block once. It is drawn on an 8 x 8 grid of cells; at sizes that are no
// multiple of 8 the cell edges are rounded down, so every cell keeps a solid colour and
// neighbouring cells never blend. The colours are read from the game's own block table.

#include "game/game.h"

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kCells = 8;
constexpr std::uint32_t kWallGrey = 0x808080; // the game's side walls
constexpr std::uint32_t kBlack = 0x000000;

// '#' wall, '.' empty, a letter: a cell of that block type.
constexpr std::array<std::string_view, kCells> kPicture = {
    "#.TTT..#", "#..T...#", "#......#", "#.SS.LL#", "#SS..ZL#", "#J..ZZL#", "#JJJZOO#", "#IIIIOO#",
};

std::uint32_t block_colour(char letter)
{
    for (const block_type_info& type : block_types) {
        if (type.id == letter) {
            return static_cast<std::uint32_t>(type.color);
        }
    }
    std::fprintf(stderr, "make_icon: no block type '%c' in the game's table\n", letter);
    std::exit(1);
}

std::uint32_t cell_colour(int column, int row)
{
    const char cell = kPicture[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    if (cell == '#') {
        return kWallGrey;
    }
    return cell == '.' ? kBlack : block_colour(cell);
}

// The cell that pixel p of a side of `size` pixels lies in.
// Cell i covers the pixels from i * size / kCells up to (i + 1) * size / kCells.
int cell_at(int p, int size)
{
    int cell = kCells - 1;
    while (cell > 0 && cell * size / kCells > p) {
        cell--;
    }
    return cell;
}

// Rows of the picture, ready for libpng.
struct rgb_image {
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
};

// The picture fills a square of `inner` pixels in the middle of the icon, black around it.
std::uint32_t pixel_colour(int x, int y, int size, int inner)
{
    const int margin = (size - inner) / 2;
    x -= margin;
    y -= margin;
    if (x < 0 || y < 0 || x >= inner || y >= inner) {
        return kBlack;
    }
    return cell_colour(cell_at(x, inner), cell_at(y, inner));
}

rgb_image render_rgb(int size, int inner)
{
    rgb_image image;
    image.pixels.resize(static_cast<std::size_t>(size) * size * 3);
    for (int y = 0; y < size; y++) {
        png_byte* row = &image.pixels[static_cast<std::size_t>(y) * size * 3];
        image.rows.push_back(row);
        for (int x = 0; x < size; x++) {
            const std::uint32_t colour = pixel_colour(x, y, size, inner);
            row[x * 3] = static_cast<png_byte>(colour >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(colour >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(colour);
        }
    }
    return image;
}

bool write_png(const char* path, int size, int inner)
{
    // Everything with a destructor exists before setjmp: libpng's error jump lands back here.
    rgb_image image = render_rgb(size, inner);
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::perror(path);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        // libpng has printed its reason.
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_set_rows(png, info, image.rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

bool write_svg(const char* path)
{
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        std::perror(path);
        return false;
    }
    std::fprintf(file,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 %d %d\" "
                 "shape-rendering=\"crispEdges\">\n",
                 kCells, kCells);
    std::fprintf(file, "<rect width=\"%d\" height=\"%d\" fill=\"#000000\"/>\n", kCells, kCells);
    for (int row = 0; row < kCells; row++) {
        for (int column = 0; column < kCells; column++) {
            const std::uint32_t colour = cell_colour(column, row);
            if (colour != kBlack) {
                std::fprintf(file, "<rect x=\"%d\" y=\"%d\" width=\"1\" height=\"1\" fill=\"#%06x\"/>\n", column, row,
                             static_cast<unsigned>(colour));
            }
        }
    }
    std::fprintf(file, "</svg>\n");
    const bool written = std::ferror(file) == 0;
    return std::fclose(file) == 0 && written;
}

int usage()
{
    std::fprintf(
        stderr, "usage: make_icon SIZE OUTPUT.png | make_icon -svg OUTPUT.svg | make_icon -maskable SIZE OUTPUT.png\n");
    return 2;
}

// A maskable icon's safe zone is the circle of 40% of its size around the middle: the largest
// square inside it is 0.566 of the side; 9/16 keeps the cells whole at 512.
constexpr int kMaskableNumerator = 9;
constexpr int kMaskableDenominator = 16;

// The size in pixels, or 0 when `text` is no whole number from 8 to 4096.
int read_size(const char* text)
{
    char* end = nullptr;
    const long size = std::strtol(text, &end, 10);
    return *end != '\0' || size < kCells || size > 4096 ? 0 : static_cast<int>(size);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "-svg") == 0) {
        return write_svg(argv[2]) ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "-maskable") == 0) {
        const int size = read_size(argv[2]);
        if (size == 0) {
            return usage();
        }
        return write_png(argv[3], size, size * kMaskableNumerator / kMaskableDenominator) ? 0 : 1;
    }
    const int size = argc == 3 ? read_size(argv[1]) : 0;
    if (size == 0) {
        return usage();
    }
    return write_png(argv[2], size, size) ? 0 : 1;
}
