// Base64url without padding, both ways.
#include "common/base64url.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Turns each 3 bytes into a 24-bit group written as 4 characters, and back. The encoder and the
// decoder's lookup table share this one alphabet, so they cannot drift apart. A short last group
// is filled up with zero bits, and the decoder insists on them.
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The value of each character, -1 for one outside the alphabet.
constexpr std::array<int8_t, 256> values = [] {
    std::array<int8_t, 256> of{};
    of.fill(-1);
    for (int i = 0; i < 64; i++) {
        of[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    }
    return of;
}();

} // namespace

std::string base64url_encode(const std::string& bytes)
{
    std::string text;
    // The exact length, rounded up: 1, 2 or 3 bytes give 2, 3 or 4 characters.
    text.reserve((bytes.size() * 4 + 2) / 3);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; k++) {
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        // One byte 0x66 makes the group 0x660000, whose top two sixes of bits are 25 and 32: "Zg".
        for (size_t k = 0; k < n + 1; k++) {
            text += alphabet[group >> (18 - 6 * k) & 63];
        }
    }
    return text;
}

std::optional<std::string> base64url_decode(const std::string& text)
{
    if (text.size() % 4 == 1) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(text.size() * 3 / 4);
    for (size_t i = 0; i < text.size(); i += 4) {
        const size_t n = std::min<size_t>(4, text.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 4; k++) {
            // The cast keeps bytes from 0x80 up from becoming negative indexes.
            const int value = k < n ? values[static_cast<unsigned char>(text[i + k])] : 0;
            if (value < 0) {
                return std::nullopt;
            }
            group = group << 6 | static_cast<uint32_t>(value);
        }
        const size_t count = n - 1; // 2, 3 or 4 characters carry 1, 2 or 3 bytes
        // "Zh" gives 0x661000: one byte is kept, and the 0x1000 below it is refused.
        if ((group & ((1u << (8 * (3 - count))) - 1)) != 0) {
            return std::nullopt; // bits the encoder leaves 0
        }
        for (size_t k = 0; k < count; k++) {
            bytes += static_cast<char>(group >> (16 - 8 * k) & 255);
        }
    }
    return bytes;
}
