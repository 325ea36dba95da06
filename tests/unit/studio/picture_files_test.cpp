// The studio's picture files: PNGs written and read back, and GIF animations decoded by a
// decoder of their own (Pillow, through check_gif.py) into exactly the frames given.
#include "studio/gif_file.h"
#include "studio/png_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int32_t width = 40;
constexpr int32_t height = 30;

struct scratch_directory {
    fs::path path = fs::temp_directory_path() / ("morvat-studio-" + std::to_string(::getpid()));
    scratch_directory() { fs::create_directories(path); }
    ~scratch_directory() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

using frame = std::vector<uint32_t>;

frame filled(uint32_t colour)
{
    return frame(static_cast<size_t>(width) * height, colour);
}

// A new colour for every pixel of the rectangle, all different (an odd step never repeats
// within 2^24 steps).
void paint_new_colours(frame* f, int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t first)
{
    uint32_t colour = first;
    for (int32_t y = y0; y < y0 + h; y++) {
        for (int32_t x = x0; x < x0 + w; x++) {
            (*f)[static_cast<size_t>(y) * width + x] = colour & 0xFFFFFF;
            colour += 0x010305;
        }
    }
}

std::string write_png(const std::string& path, const frame& f)
{
    return write_png_file(path.c_str(), f.data(), width, height, width * 4);
}

TEST(PngFile, PixelsComeBackAsWritten)
{
    scratch_directory dir;
    frame f = filled(0x000000);
    paint_new_colours(&f, 0, 0, width, height, 0x123456);
    f[0] = 0xFF000000 | 0xABCDEF; // the top byte is not part of the colour
    ASSERT_EQ(write_png(dir.file("a.png"), f), "");
    rgb_picture read;
    ASSERT_EQ(read_png_file(dir.file("a.png").c_str(), &read), "");
    EXPECT_EQ(read.width, width);
    EXPECT_EQ(read.height, height);
    f[0] = 0xABCDEF;
    EXPECT_EQ(read.pixels, f);
}

TEST(PngFile, SaysWhatFailed)
{
    scratch_directory dir;
    const frame f = filled(0x00FF00);
    EXPECT_EQ(write_png(dir.file("no/such/dir/a.png"), f).rfind("cannot create it: ", 0), 0u);
    EXPECT_EQ(write_png("/dev/full", f), "cannot write it: No space left on device");
    std::FILE* text = std::fopen(dir.file("text.png").c_str(), "w");
    ASSERT_NE(text, nullptr);
    std::fputs("not a picture", text);
    std::fclose(text);
    rgb_picture read;
    EXPECT_EQ(read_png_file(dir.file("text.png").c_str(), &read).rfind("cannot decode it: ", 0), 0u);
    EXPECT_EQ(read_png_file(dir.file("missing.png").c_str(), &read).rfind("cannot open it: ", 0), 0u);
}

std::string file_bytes(const std::string& path)
{
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
            bytes += static_cast<char>(c);
        }
        std::fclose(file);
    }
    return bytes;
}

// Frames in the shared colours, frames with hundreds of colours of their own (more than one
// table can hold across the animation), a frame that changes nothing and a return to the start:
// each decodes to exactly its pixels, and the file is the same byte for byte whether the caller's
// thread compresses the frames or other threads do.
TEST(GifFile, DecodesToExactlyTheFramesGivenWithAnyThreads)
{
    scratch_directory dir;
    std::vector<frame> frames;
    frame start = filled(0x000000);
    for (int32_t x = 0; x < width; x += 3) {
        start[static_cast<size_t>(x) + width * 5] = 0xFFFFFF;
    }
    frames.push_back(start);
    frame moved = start;
    moved[width * 7 + 4] = 0xFF000000 | 0xFFFFFF; // the top byte is not part of the colour
    frames.push_back(moved);
    frame own = moved;
    paint_new_colours(&own, 2, 10, 20, 10, 0x200000); // 200 colours of its own
    frames.push_back(own);
    frame more = own;
    paint_new_colours(&more, 20, 2, 20, 10, 0x800000); // 200 more, where the first ones partly were
    frames.push_back(more);
    frames.push_back(more); // nothing changes
    frames.push_back(start);
    frame shared_again = start;
    shared_again[width * 20 + 30] = 0xFFFFFF;
    frames.push_back(shared_again);

    std::string pngs;
    for (size_t i = 0; i < frames.size(); i++) {
        const std::string png = dir.file("frame" + std::to_string(i) + ".png");
        ASSERT_EQ(write_png(png, frames[i]), "");
        pngs += " " + png;
    }
    std::string first_bytes;
    for (const int32_t threads : {0, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const std::string path = dir.file("a" + std::to_string(threads) + ".gif");
        gif_animation gif;
        gif.threads = threads;
        ASSERT_EQ(open_gif_animation(&gif, path.c_str(), width, height, 7, {0x000000, 0xFFFFFF}), "");
        for (size_t i = 0; i < frames.size(); i++) {
            ASSERT_EQ(add_gif_frame(&gif, frames[i].data(), width * 4), "") << "frame " << i;
        }
        ASSERT_EQ(close_gif_animation(&gif), "");
        const std::string command =
            "/usr/bin/python3 " MORVAT_SOURCE_DIR "/tests/programs/check_gif.py " + path + " 70" + pngs;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        if (first_bytes.empty()) {
            first_bytes = file_bytes(path);
        } else {
            EXPECT_TRUE(file_bytes(path) == first_bytes) << "the file differs with threads";
        }
    }
}

// Refused at once when the caller's thread makes the frames; by the close at the latest when
// other threads do, and then nothing of the file is left.
TEST(GifFile, RefusesAFrameOfMoreColoursThanATableHolds)
{
    scratch_directory dir;
    for (const int32_t threads : {0, 2}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const std::string path = dir.file("a" + std::to_string(threads) + ".gif");
        gif_animation gif;
        gif.threads = threads;
        ASSERT_EQ(open_gif_animation(&gif, path.c_str(), width, height, 50, {0x000000}), "");
        frame f = filled(0x000000);
        ASSERT_EQ(add_gif_frame(&gif, f.data(), width * 4), "");
        paint_new_colours(&f, 0, 0, width, 7, 0x400000); // 280 new colours
        std::string said = add_gif_frame(&gif, f.data(), width * 4);
        if (threads == 0) {
            EXPECT_EQ(said, "a frame has more than 255 colours of its own");
            close_gif_animation(&gif);
            continue;
        }
        if (said.empty()) {
            said = close_gif_animation(&gif);
        } else {
            abandon_gif_animation(&gif);
        }
        EXPECT_EQ(said, "a frame has more than 255 colours of its own");
        EXPECT_FALSE(fs::exists(path)) << "nothing of a refused animation is left";
    }
}

TEST(GifFile, DelaysRoundToTheNearestHundredth)
{
    EXPECT_EQ(gif_delay_centiseconds(10), 1);
    EXPECT_EQ(gif_delay_centiseconds(14), 1);
    EXPECT_EQ(gif_delay_centiseconds(15), 2);
    EXPECT_EQ(gif_delay_centiseconds(500), 50);
    EXPECT_EQ(gif_delay_centiseconds(655350), 65535);
}

} // namespace
