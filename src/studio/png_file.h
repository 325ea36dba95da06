// PNG files of pictures: the off-screen picture of a game frame written out, and a PNG read
// back into plain pixels (for comparisons).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture as plain pixels: colour 0xRRGGBB of (x, y) is pixels[x + y * width].
struct rgb_picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Writes `height` rows of `width` pixels, 0x??RRGGBB each (the top byte is ignored), whose
// rows start `pitch` bytes apart, as an 8-bit RGB PNG, whole or not at all (see
// common/output_file.h). Returns "" on success, else what failed (the file's name is the
// caller's to add); an older file of that name is then as it was.
std::string write_png_file(const char* path, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);

// The off-screen picture (draw/screen.h), with everything drawn so far, as a PNG.
std::string write_offscreen_png(const char* path);

// Reads an 8-bit or 16-bit PNG of any colour type into `picture` (alpha dropped). Returns ""
// on success, else what failed.
std::string read_png_file(const char* path, rgb_picture* picture);
