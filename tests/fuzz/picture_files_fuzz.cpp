// Fuzz target for the picture files: any picture (any size up to 48 x 32, rows any pitch apart,
// any colours) written as a PNG reads back pixel for pixel; any frames written as a GIF, with
// any global colour table, decode (by giflib) to the same pixels frame after frame, or the
// writer says why it could not write them (a frame with more than 255 colours of its own).
//
// Input: width, height, frames (1 to 4), the pitch's padding, the GIF's delay, the palette's
// size (1 to 300) and how many of its colours are global, the palette (3 bytes a colour), then
// every frame's pixels as palette indices of 2 bytes.
#include "fuzz_check.h"
#include "studio/gif_file.h"
#include "studio/png_file.h"

#include <gif_lib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct picture_input {
    int32_t width, height, pitch_pixels;
    std::vector<std::vector<uint32_t>> frames; // rows pitch_pixels apart, padding filled with junk
    std::vector<uint32_t> global_colours;
    int32_t delay;
};

picture_input read_input(const uint8_t* data, size_t size)
{
    picture_input in{};
    in.width = 1 + static_cast<int32_t>(take_number(&data, &size, 1) % 48);
    in.height = 1 + static_cast<int32_t>(take_number(&data, &size, 1) % 32);
    const uint32_t frame_count = 1 + take_number(&data, &size, 1) % 4;
    in.pitch_pixels = in.width + static_cast<int32_t>(take_number(&data, &size, 1) % 3);
    in.delay = 1 + static_cast<int32_t>(take_number(&data, &size, 1));
    const uint32_t palette_size = 1 + take_number(&data, &size, 2) % 300;
    const uint32_t global_count = take_number(&data, &size, 2) % (palette_size + 1);
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < palette_size; i++) {
        palette.push_back(take_number(&data, &size, 3));
    }
    in.global_colours.assign(palette.begin(), palette.begin() + global_count);
    for (uint32_t f = 0; f < frame_count; f++) {
        std::vector<uint32_t> pixels(static_cast<size_t>(in.pitch_pixels) * in.height, 0xAB000000u | f);
        for (int32_t y = 0; y < in.height; y++) {
            for (int32_t x = 0; x < in.width; x++) {
                pixels[static_cast<size_t>(y) * in.pitch_pixels + x] =
                    palette[take_number(&data, &size, 2) % palette_size];
            }
        }
        in.frames.push_back(pixels);
    }
    return in;
}

std::string scratch; // where the files are written, once made

void remove_scratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

// Made once and removed at the end; a file system in memory where there is one, since every
// file written is synced.
const std::string& scratch_directory()
{
    if (scratch.empty()) {
        std::string pattern =
            access("/dev/shm", W_OK) == 0 ? "/dev/shm/morvat-picture-fuzz.XXXXXX" : "/tmp/morvat-picture-fuzz.XXXXXX";
        check(mkdtemp(pattern.data()) != nullptr);
        scratch = pattern;
        std::atexit(remove_scratch);
    }
    return scratch;
}

MORVAT_FUZZ_CHECKER bool same_pixels(const picture_input& in, const std::vector<uint32_t>& frame,
                                     const std::vector<uint32_t>& shown)
{
    for (int32_t y = 0; y < in.height; y++) {
        for (int32_t x = 0; x < in.width; x++) {
            if ((frame[static_cast<size_t>(y) * in.pitch_pixels + x] & 0xFFFFFF) !=
                shown[static_cast<size_t>(y) * in.width + x]) {
                return false;
            }
        }
    }
    return true;
}

void check_png(const picture_input& in, const std::string& path)
{
    check(write_png_file(path.c_str(), in.frames[0].data(), in.width, in.height, in.pitch_pixels * 4).empty());
    rgb_picture back;
    check(read_png_file(path.c_str(), &back).empty());
    check(back.width == in.width && back.height == in.height);
    check(same_pixels(in, in.frames[0], back.pixels));
}

// Each frame of the GIF as a viewer shows it (drawn over the frames before), through giflib's
// own decoder, against the frames written.
void check_decoded_gif(const picture_input& in, const std::string& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    check(gif != nullptr);
    check(DGifSlurp(gif) == GIF_OK);
    check(gif->SWidth == in.width && gif->SHeight == in.height);
    check(gif->ImageCount == static_cast<int>(in.frames.size()));
    std::vector<uint32_t> shown(static_cast<size_t>(in.width) * in.height, 0);
    for (int i = 0; i < gif->ImageCount; i++) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock control{};
        check(DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK);
        check(control.DelayTime == in.delay);
        const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
        check(map != nullptr);
        const GifImageDesc& at = image.ImageDesc;
        check(at.Left >= 0 && at.Top >= 0 && at.Left + at.Width <= in.width && at.Top + at.Height <= in.height);
        for (int y = 0; y < at.Height; y++) {
            for (int x = 0; x < at.Width; x++) {
                const int index = image.RasterBits[y * at.Width + x];
                if (index == control.TransparentColor) {
                    continue;
                }
                check(index < map->ColorCount);
                const GifColorType c = map->Colors[index];
                shown[static_cast<size_t>(at.Top + y) * in.width + at.Left + x] =
                    static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 | c.Blue;
            }
        }
        check(same_pixels(in, in.frames[static_cast<size_t>(i)], shown));
    }
    DGifCloseFile(gif, &error);
}

void check_gif(const picture_input& in, const std::string& path)
{
    gif_animation animation;
    check(open_gif_animation(&animation, path.c_str(), in.width, in.height, in.delay, in.global_colours).empty());
    for (const std::vector<uint32_t>& frame : in.frames) {
        const std::string problem = add_gif_frame(&animation, frame.data(), in.pitch_pixels * 4);
        if (!problem.empty()) {
            check(problem == "a frame has more than 255 colours of its own");
            abandon_gif_animation(&animation);
            check(access(path.c_str(), F_OK) != 0); // nothing of it reached the name
            return;
        }
    }
    check(close_gif_animation(&animation).empty());
    check_decoded_gif(in, path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const picture_input in = read_input(data, size);
    const std::string png = scratch_directory() + "/picture.png";
    const std::string gif = scratch_directory() + "/animation.gif";
    unlink(gif.c_str());
    check_png(in, png);
    check_gif(in, gif);
    return 0;
}
