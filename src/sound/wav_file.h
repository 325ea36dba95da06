// WAV files of the game's sound: 16-bit samples, one channel, sound_sample_rate a second,
// written as they are mixed, whole or not at all (see common/output_file.h).
#pragma once

#include "common/output_file.h"

#include <cstdint>
#include <string>

struct wav_file {
    output_file out;
    int64_t samples = 0; // written so far
    int write_error = 0; // errno of the first write that failed
};

// Starts the file. Returns "" or what failed.
std::string open_wav_file(wav_file* wav, const char* path);

// Adds `count` samples. Returns "" or what failed (a WAV holds at most 4 GiB of samples).
std::string add_wav_samples(wav_file* wav, const int16_t* samples, int32_t count);

// Puts the lengths in the header and the file in place of any older one. Returns "" or what
// failed; the older file is then as it was. A target written in place that cannot go back to
// its header (a pipe) keeps the lengths a stream has: the largest there are.
std::string close_wav_file(wav_file* wav);

// Drops the file after a failure: nothing of it reaches the target.
void abandon_wav_file(wav_file* wav);
