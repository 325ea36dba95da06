// The value of the -fps= option, read the same way by the game and by the tools that draw it.
#include "common/fps_option.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

// Reads a decimal number the way the option has always been read (leading blanks skipped,
// an optional sign, digits, anything after them ignored), but refuses what would make the
// frame delay meaningless: 0, negatives, and numbers beyond a 32-bit int.
fps_reading read_fps_value(const char* text, int32_t* value)
{
    while (std::isspace(static_cast<unsigned char>(*text))) {
        text++;
    }
    if (*text == '\0') {
        return fps_reading::nothing;
    }
    const char* digits = text + (*text == '+' || *text == '-' ? 1 : 0);
    if (!std::isdigit(static_cast<unsigned char>(*digits))) {
        return fps_reading::not_a_number;
    }
    errno = 0;
    const long long number = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || number < 1 || number > INT32_MAX) {
        return fps_reading::out_of_range;
    }
    *value = static_cast<int32_t>(number);
    return fps_reading::number;
}
