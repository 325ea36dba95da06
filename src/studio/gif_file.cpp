// Animated GIF files through giflib (5.x): the screen descriptor with the global colour table,
// the NETSCAPE2.0 extension that loops the animation, then per frame a graphics control block
// (delay, transparent index, frames left in place) and the image of the changed rectangle.
#include "studio/gif_file.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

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

constexpr uint32_t colour_bits = 0xFFFFFF;

// ---------------------------------------------------------------- what changed

// The pixels of a row that differ from what is shown: the first and the last, or none when
// first > last.
struct changed_span {
    int32_t first = 0;
    int32_t last = -1;
};

// Whether any of n pixels differs from what is shown (the colours only): a loop without an
// early end, which the compiler makes wide.
bool any_differ(const uint32_t* row, const uint32_t* shown, int32_t n)
{
    uint32_t differ = 0;
    for (int32_t x = 0; x < n; x++) {
        differ |= (row[x] ^ shown[x]) & colour_bits;
    }
    return differ != 0;
}

constexpr int32_t compared_together = 32; // pixels a row is compared in at a time

changed_span span_of_row(const uint32_t* row, const uint32_t* shown, int32_t width)
{
    changed_span span;
    int32_t start = 0;
    while (start < width && !any_differ(row + start, shown + start, std::min(compared_together, width - start))) {
        start += compared_together;
    }
    if (start >= width) {
        return span;
    }
    span.first = start;
    while (((row[span.first] ^ shown[span.first]) & colour_bits) == 0) {
        span.first++;
    }
    int32_t end = width;
    while (!any_differ(row + std::max(span.first, end - compared_together),
                       shown + std::max(span.first, end - compared_together),
                       end - std::max(span.first, end - compared_together))) {
        end -= compared_together;
    }
    span.last = end - 1;
    while (((row[span.last] ^ shown[span.last]) & colour_bits) == 0) {
        span.last--;
    }
    return span;
}

// The rectangle of pixels that differ from what is shown, and each row's span of them.
rectangle changed_rectangle(const gif_animation& gif, const uint32_t* pixels, int32_t pitch,
                            std::vector<changed_span>* spans)
{
    rectangle r{gif.width, gif.height, -1, -1};
    spans->assign(static_cast<size_t>(gif.height), changed_span{});
    for (int32_t y = 0; y < gif.height; y++) {
        const changed_span span =
            span_of_row(row_of(pixels, pitch, y), &gif.shown[static_cast<size_t>(y) * gif.width], gif.width);
        (*spans)[static_cast<size_t>(y)] = span;
        if (span.first > span.last) {
            continue;
        }
        r.x0 = std::min(r.x0, span.first);
        r.x1 = std::max(r.x1, span.last);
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
            if (table->find(row[x] & colour_bits) < 0) {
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
            const uint32_t colour = row[x] & colour_bits;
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

// ---------------------------------------------------------------- a frame's colour indices

// A frame made on the caller's thread, for giflib to compress: its rectangle, its colour table
// (the global one when `own_colours` is empty), the transparent index, and the rectangle's rows
// of colour indices one after another; then giflib's bytes of it.
struct frame_job {
    int32_t number = 0;            // frames before it
    std::vector<uint32_t> picture; // its pixels, rows one after another, while it waits to be indexed
    rectangle r{};
    int32_t transparent = NO_TRANSPARENT_COLOR;
    std::vector<uint32_t> own_colours;
    std::vector<uint8_t> indices;
    std::vector<uint8_t> bytes;
    std::string problem;     // why it cannot be written, once that is known
    bool compressed = false; // ready to be written (under gif_compression's lock)
};

int32_t rectangle_width(rectangle r)
{
    return r.x1 - r.x0 + 1;
}

// Every pixel of the rectangle from `table`, unchanged ones transparent (LZW packs their long
// runs into a few codes), and what is shown updated: the way for any frame.
void index_whole_rectangle(gif_animation* gif, const uint32_t* pixels, int32_t pitch, colour_index* table,
                           frame_job* job)
{
    const rectangle r = job->r;
    const int32_t width = rectangle_width(r);
    job->indices.resize(static_cast<size_t>(width) * (r.y1 - r.y0 + 1));
    uint8_t* line = job->indices.data();
    for (int32_t y = r.y0; y <= r.y1; y++, line += width) {
        const uint32_t* row = row_of(pixels, pitch, y);
        uint32_t* shown = &gif->shown[static_cast<size_t>(y) * gif->width];
        for (int32_t x = r.x0; x <= r.x1; x++) {
            const uint32_t colour = row[x] & colour_bits;
            if (colour == shown[x] && job->transparent >= 0) {
                line[x - r.x0] = static_cast<uint8_t>(job->transparent);
            } else {
                line[x - r.x0] = static_cast<uint8_t>(table->find(colour));
                shown[x] = colour;
            }
        }
    }
}

// The same for a frame whose colours are all in the global table, as most are: only the
// changed spans are looked at, and the rest of each row is transparent at once. False, with
// nothing changed, when a changed pixel's colour is not in the table.
bool index_changed_spans(gif_animation* gif, const uint32_t* pixels, int32_t pitch,
                         const std::vector<changed_span>& spans, colour_index* table, frame_job* job)
{
    const rectangle r = job->r;
    const int32_t width = rectangle_width(r);
    job->indices.assign(static_cast<size_t>(width) * (r.y1 - r.y0 + 1), static_cast<uint8_t>(job->transparent));
    uint8_t* line = job->indices.data();
    for (int32_t y = r.y0; y <= r.y1; y++, line += width) {
        const changed_span span = spans[static_cast<size_t>(y)];
        const uint32_t* row = row_of(pixels, pitch, y);
        const uint32_t* shown = &gif->shown[static_cast<size_t>(y) * gif->width];
        for (int32_t x = span.first; x <= span.last; x++) {
            const uint32_t colour = row[x] & colour_bits;
            if (colour != shown[x]) {
                const int32_t index = table->find(colour);
                if (index < 0) {
                    return false;
                }
                line[x - r.x0] = static_cast<uint8_t>(index);
            }
        }
    }
    for (int32_t y = r.y0; y <= r.y1; y++) {
        const changed_span span = spans[static_cast<size_t>(y)];
        const uint32_t* row = row_of(pixels, pitch, y);
        uint32_t* shown = &gif->shown[static_cast<size_t>(y) * gif->width];
        for (int32_t x = span.first; x <= span.last; x++) {
            shown[x] = row[x] & colour_bits;
        }
    }
    return true;
}

// How many pixels of what is shown have a colour the global table lacks.
int64_t shown_beyond(const gif_animation& gif, colour_index* global_table)
{
    int64_t count = 0;
    for (const uint32_t colour : gif.shown) {
        count += global_table->find(colour) < 0;
    }
    return count;
}

// ---------------------------------------------------------------- giflib's compression

// A giflib file of its own that compresses frames into memory. It starts with the animation's
// screen descriptor and global table, which fix the code size of frames without a table of
// their own, and drops those bytes: giflib compresses each image on its own, so a frame's
// bytes are the same from any such file.
struct frame_encoder {
    GifFileType* file = nullptr;
    std::vector<uint8_t>* into = nullptr;
    std::vector<uint8_t> dropped;

    static int write_to_memory(GifFileType* file, const GifByteType* bytes, int length)
    {
        auto* encoder = static_cast<frame_encoder*>(file->UserData);
        encoder->into->insert(encoder->into->end(), bytes, bytes + length);
        return length;
    }

    // "" or what failed.
    std::string open(int32_t width, int32_t height, const std::vector<uint32_t>& global_colours)
    {
        int error = 0;
        into = &dropped;
        file = EGifOpen(this, write_to_memory, &error);
        if (file == nullptr) {
            return std::string("cannot make a frame: ") + GifErrorString(error);
        }
        EGifSetGifVersion(file, true);
        ColorMapObject* map = global_colours.empty() ? nullptr : make_colour_map(global_colours);
        const int screen = EGifPutScreenDesc(file, width, height, 8, 0, map);
        GifFreeMapObject(map);
        return screen == GIF_ERROR ? std::string("cannot make a frame: ") + GifErrorString(file->Error) : "";
    }

    void compress(frame_job* job, int32_t delay_centiseconds)
    {
        job->bytes.clear();
        into = &job->bytes;
        job->problem = put_frame(job, delay_centiseconds);
        dropped.clear();
    }

    std::string put_frame(frame_job* job, int32_t delay_centiseconds)
    {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = delay_centiseconds;
        control.TransparentColor = job->transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR) {
            return std::string("cannot write a frame's control block: ") + GifErrorString(file->Error);
        }
        ColorMapObject* own_map = job->own_colours.empty() ? nullptr : make_colour_map(job->own_colours);
        // giflib keeps a copy of a frame's own table until the next frame that has one; a frame
        // without one makes it drop the copy unfreed, so it is freed here first.
        if (own_map == nullptr && file->Image.ColorMap != nullptr) {
            GifFreeMapObject(file->Image.ColorMap);
            file->Image.ColorMap = nullptr;
        }
        const rectangle r = job->r;
        const int described = EGifPutImageDesc(file, r.x0, r.y0, rectangle_width(r), r.y1 - r.y0 + 1, false, own_map);
        GifFreeMapObject(own_map);
        if (described == GIF_ERROR) {
            return std::string("cannot write a frame's descriptor: ") + GifErrorString(file->Error);
        }
        // All the rows in one call: the compression goes on from row to row all the same.
        if (EGifPutLine(file, job->indices.data(), static_cast<int>(job->indices.size())) == GIF_ERROR) {
            return std::string("cannot write a frame's pixels: ") + GifErrorString(file->Error);
        }
        return "";
    }

    ~frame_encoder()
    {
        if (file != nullptr) {
            into = &dropped;
            int error = 0;
            EGifCloseFile(file, &error);
        }
    }
};

// A frame's colour indices from its picture and what is shown, which it updates: only the
// changed spans when every colour is in the global table, else the whole rectangle with the
// colour table it needs. job->problem says when it has more colours than a table holds.
void index_frame(gif_animation* gif, const uint32_t* pixels, int32_t pitch, colour_index* global_table,
                 std::vector<changed_span>* spans, frame_job* job)
{
    // The first frame covers the whole screen; later ones only what changed, at least one
    // pixel (a frame that changes nothing still takes its time).
    job->r = rectangle{0, 0, gif->width - 1, gif->height - 1};
    if (job->number > 0) {
        job->r = changed_rectangle(*gif, pixels, pitch, spans);
        if (job->r.x1 < job->r.x0) {
            job->r = rectangle{0, 0, 0, 0};
        }
    }
    job->own_colours.clear();
    if (job->number > 0 && !gif->global_colours.empty() && gif->shown_beyond_global == 0) {
        job->transparent = static_cast<int32_t>(gif->global_colours.size());
        if (index_changed_spans(gif, pixels, pitch, *spans, global_table, job)) {
            return;
        }
    }
    if (!colours_beyond_table(*gif, pixels, pitch, job->r, job->number == 0, global_table, &gif->frame_colours)) {
        job->problem = "a frame has more than 255 colours of its own";
        return;
    }
    const bool own_table = !gif->frame_colours.empty() || gif->global_colours.empty();
    if (own_table && gif->frame_colours.empty()) {
        gif->frame_colours.push_back(pixels[0] & colour_bits); // only unchanged pixels: one entry will do
    }
    const std::vector<uint32_t>& colours = own_table ? gif->frame_colours : gif->global_colours;
    job->transparent = job->number > 0 ? static_cast<int32_t>(colours.size()) : NO_TRANSPARENT_COLOR;
    if (own_table) {
        job->own_colours = colours;
    }
    colour_index frame_table(colours);
    index_whole_rectangle(gif, pixels, pitch, own_table ? &frame_table : global_table, job);
    gif->shown_beyond_global = shown_beyond(*gif, global_table);
}

int32_t threads_that_help(int32_t asked)
{
    if (asked >= 0) {
        return asked;
    }
    // Besides the caller's thread, which draws the pictures, and the one that indexes them,
    // four compressing threads keep up; more do not help.
    const int32_t cores = static_cast<int32_t>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, 4);
}

} // namespace

// The frames on their way to the file, oldest first, and the threads that take them there.
// Each frame is indexed (in order: each is compared with what the one before left shown),
// then compressed by giflib, then written (in order). Without threads the caller's thread does
// all three at once. With them the caller copies each picture in and writes what is
// compressed, one thread indexes, and the others compress.
struct gif_compression {
    gif_animation* gif = nullptr;
    std::mutex lock;
    std::condition_variable changed; // a stage of a frame is done, or the end has come
    std::deque<std::unique_ptr<frame_job>> jobs;
    size_t indexed = 0;     // the first jobs that are indexed
    size_t compressing = 0; // of those, the first that a thread has taken to compress
    bool stopping = false;
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<frame_job>> spare;  // written jobs, kept for their buffers
    std::vector<std::vector<uint32_t>> backgrounds; // indexed pictures, filled for the next ones
    uint32_t background = 0;                        // their colour
    bool fill_pictures = false;                     // pictures are handed over to be filled
    std::unique_ptr<frame_encoder> own_encoder;     // when no thread compresses
    std::unique_ptr<colour_index> global_table;
    std::vector<changed_span> spans;

    void index_frames()
    {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [&] { return stopping || indexed < jobs.size(); });
            if (stopping) {
                return;
            }
            frame_job* job = jobs[indexed].get();
            const bool fill = fill_pictures;
            held.unlock();
            index_frame(gif, job->picture.data(), gif->width * 4, global_table.get(), &spans, job);
            std::vector<uint32_t> picture;
            picture.swap(job->picture);
            if (fill) {
                std::fill(picture.begin(), picture.end(), background);
            }
            held.lock();
            if (fill) {
                backgrounds.push_back(std::move(picture));
            }
            indexed++;
            changed.notify_all();
        }
    }

    void compress_frames(const std::vector<uint32_t>& global_colours)
    {
        frame_encoder encoder;
        const std::string problem = encoder.open(gif->width, gif->height, global_colours);
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [&] { return stopping || compressing < indexed; });
            if (stopping) {
                return;
            }
            const size_t at = compressing++;
            frame_job* job = jobs[at].get();
            held.unlock();
            if (job->problem.empty() && !problem.empty()) {
                job->problem = problem;
            }
            if (job->problem.empty()) {
                encoder.compress(job, gif->delay_centiseconds);
            }
            held.lock();
            job->compressed = true;
            changed.notify_all();
        }
    }

    void start(int32_t compressing_threads)
    {
        if (compressing_threads == 0) {
            return;
        }
        threads.emplace_back([this] { index_frames(); });
        for (int32_t i = 0; i < compressing_threads; i++) {
            threads.emplace_back([this, colours = gif->global_colours] { compress_frames(colours); });
        }
    }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> held(lock);
            stopping = true;
        }
        changed.notify_all();
        for (std::thread& thread : threads) {
            thread.join();
        }
        threads.clear();
    }

    ~gif_compression() { stop(); }
};

namespace {

std::unique_ptr<frame_job> spare_job(gif_compression* compression)
{
    if (compression->spare.empty()) {
        return std::make_unique<frame_job>();
    }
    std::unique_ptr<frame_job> job = std::move(compression->spare.back());
    compression->spare.pop_back();
    job->problem.clear();
    job->compressed = false;
    return job;
}

// Writes the compressed frames at the front, in order: all of them, or (`all` false) those
// ready and as many more as it takes to leave no more than `keep` on their way. "" or what failed.
std::string write_compressed_frames(gif_animation* gif, bool all, size_t keep)
{
    gif_compression& compression = *gif->compression;
    std::unique_lock<std::mutex> held(compression.lock);
    std::string problem;
    while (!compression.jobs.empty() && problem.empty()) {
        frame_job* front = compression.jobs.front().get();
        if (!front->compressed) {
            if (!all && compression.jobs.size() <= keep) {
                break;
            }
            compression.changed.wait(held, [&] { return front->compressed; });
        }
        std::unique_ptr<frame_job> job = std::move(compression.jobs.front());
        compression.jobs.pop_front();
        compression.indexed--;
        compression.compressing--;
        held.unlock();
        problem = job->problem;
        if (problem.empty()) {
            errno = 0;
            if (std::fwrite(job->bytes.data(), 1, job->bytes.size(), gif->out.stream) != job->bytes.size()) {
                gif->write_error = errno != 0 ? errno : EIO;
                problem = std::string("cannot write a frame's pixels: ") + std::strerror(gif->write_error);
            }
        }
        held.lock();
        compression.spare.push_back(std::move(job));
    }
    return problem;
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
        colour &= colour_bits;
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
    gif->compression = std::make_shared<gif_compression>();
    gif_compression& compression = *gif->compression;
    compression.gif = gif;
    compression.global_table = std::make_unique<colour_index>(gif->global_colours);
    const int32_t thread_count = threads_that_help(gif->threads);
    if (thread_count == 0) {
        compression.own_encoder = std::make_unique<frame_encoder>();
        std::string problem = compression.own_encoder->open(width, height, gif->global_colours);
        if (!problem.empty()) {
            return problem;
        }
    }
    compression.start(thread_count);
    return "";
}

namespace {

// A frame of `pixels`, or of `picture` when it is given (taken rather than copied, and given
// back filled with `background`).
std::string add_frame(gif_animation* gif, const uint32_t* pixels, int32_t pitch, std::vector<uint32_t>* picture,
                      uint32_t background)
{
    gif_compression& compression = *gif->compression;
    std::unique_ptr<frame_job> job = spare_job(&compression);
    job->number = gif->frames;
    if (compression.threads.empty()) {
        index_frame(gif, pixels, pitch, compression.global_table.get(), &compression.spans, job.get());
        if (!job->problem.empty()) {
            std::string problem = job->problem;
            compression.spare.push_back(std::move(job));
            return problem; // nothing of the frame is written
        }
        compression.own_encoder->compress(job.get(), gif->delay_centiseconds);
        if (picture != nullptr) {
            std::fill(picture->begin(), picture->end(), background);
        }
        gif->frames++;
        const std::lock_guard<std::mutex> held(compression.lock);
        job->compressed = true;
        compression.jobs.push_back(std::move(job));
        compression.indexed++;
        compression.compressing++;
    } else {
        // The caller draws the next picture while this one is indexed: it is taken, or copied.
        const size_t size = static_cast<size_t>(gif->width) * gif->height;
        if (picture != nullptr) {
            job->picture.swap(*picture);
            const std::lock_guard<std::mutex> held(compression.lock);
            compression.background = background;
            compression.fill_pictures = true;
            if (compression.backgrounds.empty()) {
                picture->assign(size, background);
            } else {
                picture->swap(compression.backgrounds.back());
                compression.backgrounds.pop_back();
            }
        } else {
            job->picture.resize(size);
            for (int32_t y = 0; y < gif->height; y++) {
                std::memcpy(&job->picture[static_cast<size_t>(y) * gif->width], row_of(pixels, pitch, y),
                            sizeof(uint32_t) * gif->width);
            }
        }
        gif->frames++;
        {
            const std::lock_guard<std::mutex> held(compression.lock);
            compression.jobs.push_back(std::move(job));
        }
        compression.changed.notify_all();
    }
    return write_compressed_frames(gif, false, 2 * compression.threads.size());
}

} // namespace

std::string add_gif_frame(gif_animation* gif, const uint32_t* pixels, int32_t pitch)
{
    return add_frame(gif, pixels, pitch, nullptr, 0);
}

std::string add_gif_frame_of_picture(gif_animation* gif, std::vector<uint32_t>* picture, uint32_t background)
{
    return add_frame(gif, picture->data(), gif->width * 4, picture, background);
}

namespace {

// The frames on their way written, the threads ended, giflib's end of the file (its trailer)
// and its memory freed; "" or what failed.
std::string end_gif_file(gif_animation* gif, bool write_frames)
{
    std::string problem;
    if (gif->compression != nullptr) {
        if (write_frames) {
            problem = write_compressed_frames(gif, true, 0);
        }
        gif->compression->stop();
        gif->compression.reset();
    }
    int error = 0;
    const int closed = EGifCloseFile(gif->file, &error);
    gif->file = nullptr;
    if (problem.empty() && closed == GIF_ERROR) {
        problem = gif_problem(*gif, "cannot finish it", error);
    }
    return problem;
}

} // namespace

std::string close_gif_animation(gif_animation* gif)
{
    std::string problem = end_gif_file(gif, true);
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
        end_gif_file(gif, false);
    }
    abandon_output_file(&gif->out);
}
