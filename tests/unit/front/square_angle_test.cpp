// The square's angle in a frame of the game, as the tools ask for it in any order: always the
// sum the game loop makes, one step per frame from frame 1, to the last bit.
#include "draw/draw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace {

TEST(SquareAngle, AnyOrderOfFramesGivesTheLoopsOwnSumToTheLastBit)
{
    // Forwards, far back, onto and beside the kept sums (every 65,536 frames), and forwards again.
    const int64_t frames[] = {1,      2,      300000, 5,      65537,  65536,  65538,  131073,
                              200000, 1,      300001, 196609, 196608, 250000, 70000,  262145};
    std::map<int64_t, double> loop_sums;
    double radians = 0.0;
    for (int64_t frame = 1; frame <= 300001; frame++) {
        loop_sums[frame] = radians;
        radians += polygon_angle_step;
    }
    for (int64_t frame : frames) {
        EXPECT_EQ(square_radians_in_frame(frame), loop_sums.at(frame)) << "frame " << frame;
    }
}

} // namespace
