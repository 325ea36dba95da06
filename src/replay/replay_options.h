// morvat-replay's command line: its options, read and checked as one reader words them.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t default_picture_fps = 60;
constexpr int32_t default_delay_ms = 500;

struct replay_options {
    const char* input = nullptr;
    const char* output = nullptr;
    bool stop_given = false;
    long long stop_at = 0;       // -at: bytes to carry out
    bool pieces = false;         // -pieces: a line per lock instead of the report
    const char* png = nullptr;   // -png: the screen at the end
    const char* gif = nullptr;   // -gif: the screen at the start, at every lock and at the end
    const char* wav = nullptr;   // -wav: the sound of the replay, one command a frame
    const char* video = nullptr; // -video: the replay's pictures and sound, one command a frame
    long long every = 1;         // -every: a GIF frame after every this many locks, a video's every this many frames
    int32_t delay_ms = default_delay_ms;
    int32_t fps = default_picture_fps;
    const char* puzzle = nullptr; // -puzzle: FILE is checked as a result of this puzzle
};

// The usage error `problem`, worded as the other tools word theirs: status 2.
int replay_usage_error(const std::string& problem);
// Same block options as the game; returns 0 when the arguments are sound.
int read_replay_options(int argc, char** argv, replay_options* chosen);
// An output that is FILE itself, or the puzzle (by identity, whatever the names), would replace
// what is being read: refused before anything is written. (A terminal may well be both.)
int refuse_output_that_is_the_input(const replay_options& chosen);
