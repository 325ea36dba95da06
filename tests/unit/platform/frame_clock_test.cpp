// The frame clock's comparison of SDL tick counts, which wrap to 0 after 2^32 ms (49.7 days)
// and pass the signed limit after 2^31 ms (24.8 days).
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct TickCase {
    uint32_t now;
    uint32_t deadline;
    bool reached;
};

TEST(FrameClock, ADeadlineIsReachedExactlyWhenItsTickComesAcrossBothLimits)
{
    const TickCase cases[] = {
        {1000, 1016, false},
        {1016, 1016, true},
        {1017, 1016, true},
        // a frame across the signed limit: 2147483647 + 16 overflowed an int32_t
        {0x7FFFFFFFu, 0x7FFFFFFFu + 16u, false},
        {0x80000000u, 0x7FFFFFFFu + 16u, false},
        {0x8000000Fu, 0x8000000Fu, true},
        {0x80000010u, 0x8000000Fu, true},
        {0x80000000u, 0x7FFFFFFFu, true},
        // a frame across the wrap of the tick count: the deadline lies past 0
        {0xFFFFFFF0u, 0xFFFFFFF0u + 16u, false},
        {0xFFFFFFFFu, 0x0000000Fu, false},
        {0x00000000u, 0x0000000Fu, false},
        {0x0000000Eu, 0x0000000Fu, false},
        {0x0000000Fu, 0x0000000Fu, true},
        {0x00000000u, 0xFFFFFFFFu, true},
        // the longest frame, 1000 ms at 1 frame per second, on both sides of the wrap
        {0xFFFFFE00u, 0xFFFFFE00u + 1000u, false},
        {0xFFFFFE00u + 999u, 0xFFFFFE00u + 1000u, false},
        {0xFFFFFE00u + 1000u, 0xFFFFFE00u + 1000u, true},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << "now 0x" << c.now << ", deadline 0x" << c.deadline);
        EXPECT_EQ(deadline_reached(c.now, c.deadline), c.reached);
    }
}

} // namespace
