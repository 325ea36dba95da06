// Base64url without padding: every byte there and back, and the texts that are refused.
#include "common/base64url.h"

#include <gtest/gtest.h>

#include <string>

TEST(Base64url, EveryByteGoesThereAndBack)
{
    std::string bytes;
    for (int b = 0; b < 256; b++) {
        bytes += static_cast<char>(b);
    }
    for (size_t length = 0; length <= 4; length++) { // the three ends of a group, and none
        const std::string some = bytes.substr(0, bytes.size() - length);
        EXPECT_EQ(base64url_decode(base64url_encode(some)), some);
    }
    EXPECT_EQ(base64url_encode("SSS"), "U1NT");
    EXPECT_EQ(base64url_encode(std::string("\xfb\xff", 2)), "-_8");
}

TEST(Base64url, RefusesWhatTheEncoderNeverWrites)
{
    for (const char* text : {"U1N=", "U1NT=", "U", "U1NTU", "U1+T", "U1/T", "U1 T", "-_9"}) {
        EXPECT_FALSE(base64url_decode(text).has_value()) << text; // padding, 4n+1, another alphabet, stray bits
    }
    EXPECT_EQ(base64url_decode(""), std::string());
}
