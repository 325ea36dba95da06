// Whole numbers as the tools' options take them (-at, -every, -delay, -max-blocks...): decimal
// digits only, nothing before or after them, no sign, and no overflow.
#pragma once

#include <cerrno>
#include <cstdlib>

// Reads `text` into *value. False for anything but such a number.
inline bool read_whole_number(const char* text, long long* value)
{
    if (*text < '0' || *text > '9') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    *value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0';
}
