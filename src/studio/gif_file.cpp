// Animated GIF files through giflib (5.x): the screen descriptor with the global colour table,
// the NETSCAPE2.0 extension that loops the animation, then per frame a graphics control block
// (delay, transparent index, frames left in place) and the image of the changed rectangle.
#include "studio/gif_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <gif_lib.h>

namespace {

constexpr int32_t gif_colour_limit = 256;

struct rectangle {
    int32_t x0, y0, x1, y1; // inclusive; empty when x1 < x0
};

// giflib's own text, or the system's reason when a write failed (a full disk).
std::string gif_problem(const gif_animation& gif, const char* step, int error)
{
    if (gif.write_error != 0) {
        return std::string(step) + ": " + std::strerror(gif.write_error);
    }
    return std::string(step) + ": " + GifErrorString(error);
}

// giflib hands every byte of the file to this.
int write_gif_bytes(GifFileType* file, const GifByteType* bytes, int length)
{
    auto* gif = static_cast<gif_animation*>(file->UserData);
    errno = 0;
    const size_t written = std::fwrite(bytes, 1, static_cast<size_t>(length), gif->out.stream);
    if (written != static_cast<size_t>(length) && gif->write_error == 0) {
        gif->write_error = errno != 0 ? errno : EIO;
    }
    return static_cast<int>(written);
}

const uint32_t* row_of(const uint32_t* pixels, int32_t pitch, int32_t y)
{
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                             static_cast<ptrdiff_t>(y) * pitch);
}

// A colour table for giflib: its size is a power of two from 2 up, unused entries black.
ColorMapObject* make_colour_map(const std::vector<uint32_t>& colours)
{
    int32_t size = 2;
    while (size < static_cast<int32_t>(colours.size()) + 1) {
        size *= 2;
    }
    std::vector<GifColorType> entries(static_cast<size_t>(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < colours.size(); i++) {
        entries[i] = GifColorType{static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                                  static_cast<GifByteType>(colours[i])};
    }
    return GifMakeMapObject(size, entries.data());
}

// Colour to table index, for a table of at most 256 colours: a small open-addressed hash with
// the last colour looked up in front, since pictures come in runs of one colour.
struct colour_index {
    static constexpr uint32_t slots = 1024; // four times the largest table: short probes
    uint32_t key[slots];
    int16_t value[slots];
    uint32_t last_colour = 0xFFFFFFFF;
    int32_t last_index = -1;

    explicit colour_index(const std::vector<uint32_t>& colours)
    {
        std::fill(value, value + slots, static_cast<int16_t>(-1));
        for (size_t i = 0; i < colours.size(); i++) {
            insert(colours[i], static_cast<int32_t>(i));
        }
    }
    static uint32_t slot_of(uint32_t colour) { return (colour * 2654435761u) >> 22; }
    void insert(uint32_t colour, int32_t index)
    {
        uint32_t s = slot_of(colour);
        while (value[s] >= 0 && key[s] != colour) {
            s = (s + 1) % slots;
        }
        if (value[s] < 0) {
            key[s] = colour;
            value[s] = static_cast<int16_t>(index);
        }
    }
    // -1 when the colour is not in the table.
    int32_t find(uint32_t colour)
    {
        if (colour == last_colour) {
            return last_index;
        }
        uint32_t s = slot_of(colour);
        while (value[s] >= 0 && key[s] != colour) {
            s = (s + 1) % slots;
        }
        last_colour = colour;
        last_index = value[s] >= 0 ? value[s] : -1;
        return last_index;
    }
};

// The rectangle of pixels that differ from what is shown.
rectangle changed_rectangle(const gif_animation& gif, const uint32_t* pixels, int32_t pitch)
{
    rectangle r{gif.width, gif.height, -1, -1};
    for (int32_t y = 0; y < gif.height; y++) {
        const uint32_t* row = row_of(pixels, pitch, y);
        const uint32_t* shown = &gif.shown[static_cast<size_t>(y) * gif.width];
        int32_t first = 0;
        while (first < gif.width && ((row[first] ^ shown[first]) & 0xFFFFFF) == 0) {
            first++;
        }
        if (first == gif.width) {
            continue;
        }
        int32_t last = gif.width - 1;
        while (((row[last] ^ shown[last]) & 0xFFFFFF) == 0) {
            last--;
        }
        r.x0 = std::min(r.x0, first);
        r.x1 = std::max(r.x1, last);
        r.y0 = std::min(r.y0, y);
        r.y1 = y;
    }
    return r;
}

// The colours of the rectangle's changed pixels (all its pixels when `whole`), when one of them
// is missing from `table`; else an empty list. Returns false for more than 255: the frame
// cannot be written without losing colours.
bool colours_beyond_table(const gif_animation& gif, const uint32_t* pixels, int32_t pitch, rectangle r, bool whole,
                          colour_index* table, std::vector<uint32_t>* own)
{
    own->clear();
    bool missing = false;
    for (int32_t y = r.y0; y <= r.y1 && !missing; y++) {
        const uint32_t* row = row_of(pixels, pitch, y);
        for (int32_t x = r.x0; x <= r.x1; x++) {
            if (table->find(row[x] & 0xFFFFFF) < 0) {
                missing = true;
                break;
            }
        }
    }
    if (!missing) {
        return true;
    }
    colour_index seen(*own);
    for (int32_t y = r.y0; y <= r.y1; y++) {
        const uint32_t* row = row_of(pixels, pitch, y);
        const uint32_t* shown = &gif.shown[static_cast<size_t>(y) * gif.width];
        for (int32_t x = r.x0; x <= r.x1; x++) {
            const uint32_t colour = row[x] & 0xFFFFFF;
            if ((!whole && colour == shown[x]) || seen.find(colour) >= 0) {
                continue;
            }
            if (own->size() + 1 >= gif_colour_limit) {
                return false;
            }
            seen.insert(colour, static_cast<int32_t>(own->size()));
            seen.last_colour = 0xFFFFFFFF; // it remembered this colour as absent
            own->push_back(colour);
        }
    }
    return true;
}

std::string put_frame_header(gif_animation* gif, rectangle r, int32_t transparent, ColorMapObject* own_map)
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = gif->delay_centiseconds;
    control.TransparentColor = transparent;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif->file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR) {
        return gif_problem(*gif, "cannot write a frame's control block", gif->file->Error);
    }
    if (EGifPutImageDesc(gif->file, r.x0, r.y0, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1, false, own_map) == GIF_ERROR) {
        return gif_problem(*gif, "cannot write a frame's descriptor", gif->file->Error);
    }
    return "";
}

// The rectangle's rows as colour indices, unchanged pixels transparent (LZW packs their long
// runs into a few codes), and shown updated.
std::string put_frame_pixels(gif_animation* gif, const uint32_t* pixels, int32_t pitch, rectangle r,
                             colour_index* table, int32_t transparent)
{
    const int32_t width = r.x1 - r.x0 + 1;
    gif->line.resize(static_cast<size_t>(width));
    for (int32_t y = r.y0; y <= r.y1; y++) {
        const uint32_t* row = row_of(pixels, pitch, y);
        uint32_t* shown = &gif->shown[static_cast<size_t>(y) * gif->width];
        for (int32_t x = r.x0; x <= r.x1; x++) {
            const uint32_t colour = row[x] & 0xFFFFFF;
            if (colour == shown[x] && transparent >= 0) {
                gif->line[x - r.x0] = static_cast<uint8_t>(transparent);
            } else {
                gif->line[x - r.x0] = static_cast<uint8_t>(table->find(colour));
                shown[x] = colour;
            }
        }
        if (EGifPutLine(gif->file, gif->line.data(), width) == GIF_ERROR) {
            return gif_problem(*gif, "cannot write a frame's pixels", gif->file->Error);
        }
    }
    return "";
}

} // namespace

int32_t gif_delay_centiseconds(int32_t milliseconds)
{
    return (milliseconds + 5) / 10;
}

std::string open_gif_animation(gif_animation* gif, const char* path, int32_t width, int32_t height,
                               int32_t delay_centiseconds, const std::vector<uint32_t>& colours)
{
    // Opened here rather than by giflib, which would make the file readable by its owner only
    // and write it in place.
    gif->write_error = 0;
    if (!open_output_file(&gif->out, path)) {
        return "cannot create it: " + gif->out.error;
    }
    int error = 0;
    gif->file = EGifOpen(gif, write_gif_bytes, &error);
    if (gif->file == nullptr) {
        abandon_output_file(&gif->out);
        return gif_problem(*gif, "cannot create it", error);
    }
    gif->width = width;
    gif->height = height;
    gif->delay_centiseconds = delay_centiseconds;
    gif->frames = 0;
    gif->shown.assign(static_cast<size_t>(width) * height, 0);
    gif->global_colours.clear();
    for (uint32_t colour : colours) {
        colour &= 0xFFFFFF;
        if (std::find(gif->global_colours.begin(), gif->global_colours.end(), colour) == gif->global_colours.end()) {
            gif->global_colours.push_back(colour);
        }
    }
    if (gif->global_colours.size() >= gif_colour_limit) {
        gif->global_colours.clear(); // too many to share: every frame brings its own
    }
    EGifSetGifVersion(gif->file, true);
    ColorMapObject* map = gif->global_colours.empty() ? nullptr : make_colour_map(gif->global_colours);
    const int screen = EGifPutScreenDesc(gif->file, width, height, 8, 0, map);
    GifFreeMapObject(map);
    if (screen == GIF_ERROR) {
        return gif_problem(*gif, "cannot write its screen descriptor", gif->file->Error);
    }
    // Loop for ever: application extension NETSCAPE2.0, sub-block 1 with a loop count of 0.
    const GifByteType loop_forever[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif->file, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif->file, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif->file, 3, loop_forever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif->file) == GIF_ERROR) {
        return gif_problem(*gif, "cannot write its loop extension", gif->file->Error);
    }
    return "";
}

std::string add_gif_frame(gif_animation* gif, const uint32_t* pixels, int32_t pitch)
{
    // The first frame covers the whole screen; later ones only what changed, at least one
    // pixel (a frame that changes nothing still takes its time).
    rectangle r{0, 0, gif->width - 1, gif->height - 1};
    if (gif->frames > 0) {
        r = changed_rectangle(*gif, pixels, pitch);
        if (r.x1 < r.x0) {
            r = rectangle{0, 0, 0, 0};
        }
    }
    colour_index global_table(gif->global_colours);
    if (!colours_beyond_table(*gif, pixels, pitch, r, gif->frames == 0, &global_table, &gif->frame_colours)) {
        return "a frame has more than 255 colours of its own";
    }
    const bool own_table = !gif->frame_colours.empty() || gif->global_colours.empty();
    if (own_table && gif->frame_colours.empty()) {
        gif->frame_colours.push_back(pixels[0] & 0xFFFFFF); // only unchanged pixels: one entry will do
    }
    const std::vector<uint32_t>& colours = own_table ? gif->frame_colours : gif->global_colours;
    const int32_t transparent = gif->frames > 0 ? static_cast<int32_t>(colours.size()) : NO_TRANSPARENT_COLOR;
    ColorMapObject* own_map = own_table ? make_colour_map(colours) : nullptr;
    // giflib keeps a copy of a frame's own table until the next frame that has one; a frame
    // without one makes it drop the copy unfreed, so it is freed here first.
    if (own_map == nullptr && gif->file->Image.ColorMap != nullptr) {
        GifFreeMapObject(gif->file->Image.ColorMap);
        gif->file->Image.ColorMap = nullptr;
    }
    std::string problem = put_frame_header(gif, r, transparent, own_map);
    GifFreeMapObject(own_map);
    if (problem.empty()) {
        colour_index frame_table(colours);
        problem = put_frame_pixels(gif, pixels, pitch, r, own_table ? &frame_table : &global_table, transparent);
    }
    if (problem.empty()) {
        gif->frames++;
    }
    return problem;
}

namespace {

// giflib's end of the file (its trailer), and its memory freed; "" or what failed.
std::string end_gif_file(gif_animation* gif)
{
    int error = 0;
    const int closed = EGifCloseFile(gif->file, &error);
    gif->file = nullptr;
    return closed == GIF_ERROR ? gif_problem(*gif, "cannot finish it", error) : std::string();
}

} // namespace

std::string close_gif_animation(gif_animation* gif)
{
    const std::string problem = end_gif_file(gif);
    if (!problem.empty()) {
        abandon_output_file(&gif->out);
        return problem;
    }
    if (!commit_output_file(&gif->out)) {
        return "cannot write it: " + gif->out.error;
    }
    return "";
}

void abandon_gif_animation(gif_animation* gif)
{
    if (gif->file != nullptr) {
        end_gif_file(gif);
    }
    abandon_output_file(&gif->out);
}
