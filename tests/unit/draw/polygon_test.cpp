// The spinning polygon: rounding, the corners of the game's square at both window sizes
// and after 45 degrees, the defaults, and what gets filled for odd corner counts and steps.
#include "draw/draw.h"
#include "game/game.h"
#include "software_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using corner_list = std::vector<std::pair<int32_t, int32_t>>;

corner_list corners()
{
    corner_list list;
    for (int32_t i = 0; i < polygon.sides; i++) {
        list.emplace_back(polygon_x[i], polygon_y[i]);
    }
    return list;
}

class Polygon : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        reset_drawing_state();
    }

    // The game's square for a screen of the given size.
    static void set_up_game_square(int32_t width, int32_t height)
    {
        screen_width = width;
        screen_height = height;
        set_up_square();
    }
};

TEST_F(Polygon, RoundingTakesHalvesAwayFromZero)
{
    const std::pair<double, double> cases[] = {
        {2.5, 3.0}, {-2.5, -3.0}, {2.4999, 2.0}, {-0.5, -1.0}, {-0.4, 0.0},
        {0.0, 0.0}, {0.5, 1.0},   {-2.6, -3.0},  {7.0, 7.0},
    };
    for (const auto& [v, rounded] : cases) {
        EXPECT_EQ(round_half_away(v), rounded) << v;
    }
}

TEST_F(Polygon, GameSquareStandsOnACornerThenOnASideAfterFortyFiveDegrees)
{
    struct square_case {
        int32_t width, height, additions;
        double radius, cx, cy;
        corner_list expected;
    };
    const square_case cases[] = {
        {1280, 720, 0, 123, 220, 562, {{220, 439}, {343, 562}, {220, 685}, {97, 562}}},
        {1280, 720, 45, 123, 220, 562, {{307, 475}, {307, 649}, {133, 649}, {133, 475}}},
        {1920, 1080, 0, 185, 330, 843, {{330, 658}, {515, 843}, {330, 1028}, {145, 843}}},
    };
    for (const square_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " after " << c.additions);
        set_up_game_square(c.width, c.height);
        EXPECT_EQ(polygon.radius, c.radius);
        EXPECT_EQ(polygon.cx, c.cx);
        EXPECT_EQ(polygon.cy, c.cy);
        EXPECT_EQ(polygon.sides, 4);
        EXPECT_EQ(polygon.step, 1);
        EXPECT_EQ(polygon.radians, 0.0);
        EXPECT_EQ(polygon.color.r & polygon.color.g & polygon.color.b & polygon.color.a, 255);
        for (int32_t i = 0; i < c.additions; i++) {
            polygon.radians += polygon_angle_step;
        }
        EXPECT_NEAR(polygon.radians, c.additions * std::numbers::pi / 180, 1e-6);
        polygon_points();
        EXPECT_EQ(corners(), c.expected);
    }
    // One degree in single precision, widened.
    EXPECT_EQ(polygon_angle_step, static_cast<double>(static_cast<float>(std::numbers::pi / 180)));
}

// Pictures of a game ask for frames in any order; each angle must be the sum the game loop
// reaches by adding one step per frame, to the last bit: forwards, far back, onto and beside
// the sums kept every 65,536 frames, and far ahead of them.
TEST_F(Polygon, SquareAngleOfAFrameIsTheLoopsSumInWhateverOrderAsked)
{
    std::vector<double> loop_sum(300002);
    double radians = 0.0;
    for (int64_t frame = 1; frame <= 300001; frame++) {
        loop_sum[static_cast<size_t>(frame)] = radians;
        radians += polygon_angle_step;
    }
    for (const int64_t frame : {1,     500,   2,      500,    10000, 9999,   1,      7000,   300000, 5,     65537,
                                65536, 65538, 131073, 200000, 1,     300001, 196609, 196608, 250000, 70000, 262145}) {
        EXPECT_EQ(square_radians_in_frame(frame), loop_sum[static_cast<size_t>(frame)]) << "frame " << frame;
    }
}

TEST_F(Polygon, DefaultsAreATriangleFillingTheWindowHeight)
{
    polygon_init();
    EXPECT_EQ(polygon.cx, 640);
    EXPECT_EQ(polygon.cy, 360);
    EXPECT_EQ(polygon.radius, 360);
    EXPECT_EQ(polygon.sides, 3);
    EXPECT_EQ(polygon.step, 2);
    EXPECT_EQ(polygon.radians, 0.0);
    polygon_points();
    EXPECT_EQ(corners(), (corner_list{{640, 0}, {952, 540}, {328, 540}}));
}

class PolygonFill : public Polygon {
protected:
    software_canvas canvas{1280, 720};

    long white_pixels() const
    {
        long n = 0;
        for (int y = 0; y < canvas.height(); y++) {
            for (int x = 0; x < canvas.width(); x++) {
                n += canvas.pixel(x, y) == 0xFFFFFF ? 1 : 0;
            }
        }
        return n;
    }
};

TEST_F(PolygonFill, GameSquareFillsItsDiamondInWhite)
{
    ASSERT_TRUE(canvas.ready());
    set_up_game_square(1280, 720);
    polygon_fill_step();
    const long white = white_pixels();
    EXPECT_NEAR(white, 2 * 123 * 123, 2 * 123 * 123 / 50);
    EXPECT_EQ(canvas.drawn_pixels(), white);
    EXPECT_EQ(canvas.pixel(220, 562), 0xFFFFFFu);
    const std::pair<int, int> inside[] = {{220, 442}, {340, 562}, {220, 682}, {100, 562}};
    const std::pair<int, int> beyond[] = {{220, 436}, {346, 562}, {220, 688}, {94, 562}, {290, 490}, {150, 634}};
    for (auto [x, y] : inside) {
        EXPECT_EQ(canvas.pixel(x, y), 0xFFFFFFu) << x << "," << y;
    }
    for (auto [x, y] : beyond) {
        EXPECT_EQ(canvas.pixel(x, y), 0u) << x << "," << y;
    }
}

TEST_F(PolygonFill, NegativeStepCountsCornersBackwardsAndCoversTheSameSquare)
{
    ASSERT_TRUE(canvas.ready());
    set_up_game_square(1280, 720);
    polygon.step = 1;
    polygon_fill_step();
    const long forwards = white_pixels();
    canvas.clear();
    for (int32_t step : {-1, -5, 3}) { // -5 and 3 join the same corners as -1
        SCOPED_TRACE(step);
        polygon.step = step;
        polygon_fill_step();
        EXPECT_NEAR(white_pixels(), forwards, forwards / 100);
        EXPECT_EQ(canvas.pixel(220, 562), 0xFFFFFFu);
        EXPECT_EQ(canvas.pixel(220, 436), 0u);
        canvas.clear();
    }
}

TEST_F(PolygonFill, NoCornersOrNoStepDrawNothing)
{
    ASSERT_TRUE(canvas.ready());
    set_up_game_square(1280, 720);
    for (int32_t sides : {0, -1, -4096}) {
        SCOPED_TRACE(sides);
        polygon.sides = sides;
        polygon_x[0] = polygon_y[0] = -77;
        polygon_fill_step();
        EXPECT_EQ(canvas.drawn_pixels(), 0);
        EXPECT_EQ(polygon_x[0], -77); // nothing computed either
        EXPECT_EQ(polygon_y[0], -77);
    }
    polygon.sides = 4;
    polygon.step = 0; // every triangle has two equal corners
    polygon_fill_step();
    EXPECT_EQ(canvas.drawn_pixels(), 0);
}

// More corners than the corner lists hold: only the first 4096 are computed, at their places
// on the circle, and the fan closes from the last of them straight back to corner 0. Nothing
// outside the circle is touched.
TEST_F(PolygonFill, CornersBeyondTheListsAreLeftOut)
{
    ASSERT_TRUE(canvas.ready());
    polygon_init();
    polygon.cx = 300;
    polygon.cy = 300;
    polygon.radius = 100;
    polygon.sides = 5000;
    polygon.step = 1;
    polygon_fill_step();
    // Corner 4095 stands 4095/5000 of a turn round the circle.
    const double last_angle = 2 * std::numbers::pi * 4095 / 5000;
    EXPECT_NEAR(polygon_x[4095], 300 + std::sin(last_angle) * 100, 1.0);
    EXPECT_NEAR(polygon_y[4095], 300 - std::cos(last_angle) * 100, 1.0);
    long inside = 0, outside = 0;
    for (int y = 0; y < 720; y++) {
        for (int x = 0; x < 1280; x++) {
            if (canvas.pixel(x, y) == 0) {
                continue;
            }
            const double d = std::hypot(x + 0.5 - 300, y + 0.5 - 300);
            (d <= 101.5 ? inside : outside)++;
        }
    }
    EXPECT_EQ(outside, 0);
    // The disc less the segment cut off by the chord from corner 4095 to corner 0.
    const double gap = 2 * std::numbers::pi - last_angle;
    const double covered = std::numbers::pi * 100 * 100 - 100 * 100 / 2.0 * (gap - std::sin(gap));
    EXPECT_NEAR(inside, covered, covered * 0.02);
    EXPECT_EQ(canvas.pixel(300, 395), 0xFFFFFFu); // straight below the centre, near the rim
    EXPECT_EQ(canvas.pixel(249, 220), 0u);        // in the cut-off segment, near the rim
}

} // namespace
