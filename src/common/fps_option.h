// Reading the number of the -fps= option. Kept apart from the shell's command line so that
// the tools that draw the game's frames read it exactly as the game does.
#pragma once

#include <cstdint>

enum class fps_reading {
    number,       // a frame rate from 1 to INT32_MAX, stored in *value
    nothing,      // no text at all: the rate stays
    not_a_number, // text that does not begin with a number: the rate stays
    out_of_range  // 0, negative or beyond a 32-bit int: refused, the rate stays
};

fps_reading read_fps_value(const char* text, int32_t* value);
