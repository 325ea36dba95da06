// What the fuzz targets share. A failed check stops the run where it failed, and libFuzzer
// keeps the input. The checking functions trace no comparisons: the fuzzer learns nothing from
// a check that holds, and tracing them cost a third of the replay target's time.
#pragma once

#include <cstddef>
#include <cstdint>

#define MORVAT_FUZZ_CHECKER __attribute__((no_sanitize("coverage")))

MORVAT_FUZZ_CHECKER inline void check(bool ok)
{
    if (!ok) {
        __builtin_trap();
    }
}

// Reads the input's next bytes, little-endian, as an unsigned number (0 past the end).
inline uint32_t take_number(const uint8_t** data, size_t* size, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i<bytes&& * size> 0; i++) {
        value |= static_cast<uint32_t>(**data) << (8 * i);
        ++*data;
        --*size;
    }
    return value;
}
