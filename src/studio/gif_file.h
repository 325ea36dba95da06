// Animated GIF files, written frame by frame: each frame is a whole picture, and only the
// rectangle that changed since the frame before is encoded, with the pixels in it that did not
// change left transparent. The pixels come out exactly: no dithering, no colour reduction.
// A frame whose colours are all in the global colour table uses it; any other frame gets a
// colour table of its own, which can hold 255 colours besides the transparent one.
//
// With threads, one thread makes each frame's colour indices in order (each against what the
// frame before left shown), others compress them with giflib, each image into memory of its
// own, and the caller's thread writes the bytes to the file in order. giflib compresses every
// image on its own, so the file is the same byte for byte whatever the number of threads.
#pragma once

#include "common/output_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GifFileType;
struct gif_compression; // the worker threads and the frames in their hands

struct gif_animation {
    GifFileType* file = nullptr;
    output_file out;     // where giflib's bytes go: a temporary beside the GIF
    int write_error = 0; // errno of the first write that failed
    int32_t width = 0;
    int32_t height = 0;
    int32_t delay_centiseconds = 0;       // how long each frame stays, in 1/100 s
    int32_t frames = 0;                   // frames written so far
    int32_t threads = -1;                 // threads that compress frames: -1 as many as help, 0 none but the caller's
    std::vector<uint32_t> shown;          // what a viewer shows after those frames, 0xRRGGBB
    std::vector<uint32_t> global_colours; // the global colour table; the transparent index follows
    std::vector<uint32_t> frame_colours;  // a frame's own table while it is made
    int64_t shown_beyond_global = 0;      // pixels of `shown` in a colour the global table lacks
    std::shared_ptr<gif_compression> compression;
};

// GIF delays are whole hundredths of a second: `milliseconds` rounded to the nearest, halves up.
int32_t gif_delay_centiseconds(int32_t milliseconds);

// Starts the file, whole or not at all (see common/output_file.h): a looping animation of width x height whose frames each stay
// `delay_centiseconds`. `colours` (0xRRGGBB, at most 255 distinct ones used) become the global
// colour table: the colours most frames are made of. Returns "" or what failed.
std::string open_gif_animation(gif_animation* gif, const char* path, int32_t width, int32_t height,
                               int32_t delay_centiseconds, const std::vector<uint32_t>& colours);

// Adds a frame: rows of width pixels 0x??RRGGBB (top byte ignored), `pitch` bytes apart.
// Returns "" or what failed.
std::string add_gif_frame(gif_animation* gif, const uint32_t* pixels, int32_t pitch);
// The same for a picture of rows one after another, whose buffer the animation takes rather
// than copying it: *picture is then another buffer of the same size, every pixel `background`,
// for the next picture to be drawn in (the thread that indexes pictures fills them so).
std::string add_gif_frame_of_picture(gif_animation* gif, std::vector<uint32_t>* picture, uint32_t background);

// Ends the file and puts it in place of any older one. Returns "" or what failed; the older
// file is then as it was.
std::string close_gif_animation(gif_animation* gif);

// Drops the file after a failure: nothing of it reaches the target.
void abandon_gif_animation(gif_animation* gif);
