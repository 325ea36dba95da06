// Video files of a replay with its sound, encoded by FFmpeg's libraries (Debian's libavcodec,
// libavformat and libswscale), written whole or not at all (see common/output_file.h). The
// file's name says what it is:
//
//   .mkv   FFV1 and FLAC: lossless, every frame the very pixels drawn
//   .mp4   H.264 (libx264) and AAC, for sharing
//   .webm  VP9 (libvpx) and Opus (libopus), for sharing
//
// Frames are pictures of width x height pixels 0x??RRGGBB; the sound is 16-bit samples, one
// channel, sound_sample_rate a second (sound/sound.h).
#pragma once

#include "common/output_file.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct AVIOContext;
struct SwsContext;

struct video_file {
    output_file out;                   // where FFmpeg's bytes go: a temporary beside the file
    AVIOContext* io = nullptr;         // FFmpeg's writes, into out.stream
    AVFormatContext* format = nullptr; // the container
    AVCodecContext* video = nullptr;   // the picture's encoder
    AVCodecContext* audio = nullptr;   // the sound's encoder
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    SwsContext* convert = nullptr; // to the encoder's pixels, when they are not ours
    AVFrame* picture = nullptr;    // one frame as the encoder takes it
    AVFrame* sound = nullptr;      // one block of samples as the encoder takes it
    AVPacket* packet = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int64_t frames = 0;           // pictures sent so far
    int64_t samples = 0;          // samples sent so far
    std::vector<int16_t> waiting; // samples not yet a whole block of the sound's encoder
    int write_error = 0;          // errno of the first write that failed
};

// What the name asks for, or "" when FILE names no kind of video this writes.
const char* video_kind_of(const char* path);

// Starts the file: width x height pictures at frames_per_unit / unit_seconds frames a second
// (60 / 1 is 60 a second; 60 / 5 is 12). Returns "" or what failed: an unknown kind of file,
// an encoder this FFmpeg does not have, a file that cannot be written.
std::string open_video_file(video_file* video, const char* path, int32_t width, int32_t height, int32_t frames_per_unit,
                            int32_t unit_seconds);

// Adds a picture: rows of width pixels, `pitch` bytes apart. Returns "" or what failed.
std::string add_video_frame(video_file* video, const uint32_t* pixels, int32_t pitch);

// Adds `count` samples of sound. Returns "" or what failed.
std::string add_video_sound(video_file* video, const int16_t* samples, int32_t count);

// The sound sent so far, in seconds times frames_per_unit / unit_seconds: how many pictures
// the video needs to last as long as its sound.
int64_t pictures_for_sound(const video_file& video, int32_t frames_per_unit, int32_t unit_seconds);

// Ends the encoders and the file, and puts it in place of any older one. Returns "" or what
// failed; the older file is then as it was.
std::string close_video_file(video_file* video);

// Drops the file after a failure (or before it was whole): nothing of it reaches the target.
void abandon_video_file(video_file* video);
