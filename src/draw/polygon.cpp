// A white square turning one degree per frame beside the playfield, filled as a fan of
// triangles around its centre.
#include "draw/draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

polygon_shape polygon;
int32_t polygon_x[polygon_corner_capacity];
int32_t polygon_y[polygon_corner_capacity];
SDL_Vertex triangle_vertices[3];

void polygon_init()
{
    polygon.cx = screen_width / 2;
    polygon.cy = screen_height / 2;
    polygon.radius = screen_height / 2;
    polygon.sides = 3;
    polygon.step = 2;
    polygon.radians = 0.0;
    polygon.color = SDL_Color{255, 255, 255, 255};
}

// Its size and place follow the screen, so both window sizes get the same picture, scaled.
void set_up_square()
{
    polygon_init();
    polygon.radius = (11 * screen_height) / 64;
    polygon.sides = 4;
    polygon.step = 1;
    polygon.cx = (11 * screen_width) / 64;
    polygon.cy = (50 * screen_height) / 64;
}

// The sum goes on from the frame asked for last, so pictures of a game taken in order cost one
// step per frame between them. Sums are noted every square_checkpoint_frames frames on the
// way, and a frame far from the last one starts from the nearest noted sum before it, so
// jumping back and forth through a long game costs little. Every sum is still made step by
// step from frame 1, as the loop makes it, so it rounds the same way.
constexpr int64_t square_checkpoint_frames = 65536;

double square_radians_in_frame(int64_t frame)
{
    static std::vector<double> checkpoints{0.0}; // [k]: the angle in frame k * square_checkpoint_frames + 1
    static int64_t summed_frame = 1;
    static double summed_radians = 0.0;
    const int64_t noted = static_cast<int64_t>(checkpoints.size()) - 1;
    const int64_t k = std::clamp<int64_t>((frame - 1) / square_checkpoint_frames, 0, noted);
    const int64_t checkpoint_frame = k * square_checkpoint_frames + 1;
    if (frame < summed_frame || checkpoint_frame > summed_frame) {
        summed_frame = checkpoint_frame;
        summed_radians = checkpoints[static_cast<size_t>(k)];
    }
    while (summed_frame < frame) {
        summed_radians += polygon_angle_step;
        summed_frame++;
        const int64_t steps = summed_frame - 1;
        if (steps % square_checkpoint_frames == 0 &&
            steps / square_checkpoint_frames == static_cast<int64_t>(checkpoints.size())) {
            checkpoints.push_back(summed_radians);
        }
    }
    return summed_radians;
}

double round_half_away(double v)
{
    return v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
}

namespace {

// The corner lists bound how many corners can be drawn.
int32_t corner_count()
{
    if (polygon.sides < 0) {
        return 0;
    }
    return polygon.sides < polygon_corner_capacity ? polygon.sides : polygon_corner_capacity;
}

} // namespace

void polygon_points()
{
    const int32_t sides = corner_count();
    for (int32_t i = 0; i < sides; i++) {
        // The offset is worked out in single precision, as the picture has always been drawn.
        const float offset = 6.2831855f * static_cast<float>(i) / static_cast<float>(polygon.sides);
        const double angle = polygon.radians + static_cast<double>(offset);
        const double x = polygon.cx + std::sin(angle) * polygon.radius;
        const double y = polygon.cy - std::cos(angle) * polygon.radius;
        polygon_x[i] = static_cast<int32_t>(round_half_away(x));
        polygon_y[i] = static_cast<int32_t>(round_half_away(y));
    }
}

void polygon_fill_step()
{
    polygon_points();
    for (SDL_Vertex& vertex : triangle_vertices) {
        vertex.color = polygon.color;
    }
    const int32_t sides = corner_count();
    for (int32_t i = 0; i < sides; i++) {
        int32_t j = static_cast<int32_t>((static_cast<int64_t>(i) + polygon.step) % sides);
        if (j < 0) {
            j += sides; // a negative step counts corners backwards
        }
        triangle_vertices[0].position = SDL_FPoint{static_cast<float>(polygon_x[i]), static_cast<float>(polygon_y[i])};
        triangle_vertices[1].position = SDL_FPoint{static_cast<float>(polygon_x[j]), static_cast<float>(polygon_y[j])};
        triangle_vertices[2].position = SDL_FPoint{static_cast<float>(polygon.cx), static_cast<float>(polygon.cy)};
        SDL_RenderGeometry(renderer, nullptr, triangle_vertices, 3, nullptr, 0);
    }
}
