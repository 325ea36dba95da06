// The viewer's bar: its rows, and the track with the locks' marks.
#include "view/view_bar.h"
#include "draw/screen.h"
#include "studio/lock_cost_track.h"
#include "studio/log_index.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t bar_rows = 4;

constexpr uint32_t track_colour = 0x404040;
constexpr uint32_t played_colour = 0x808080; // the walls' grey
constexpr uint32_t marker_colour = 0xFFFFFF;

int64_t log_size()
{
    return static_cast<int64_t>(log_bytes.size());
}

int32_t bar_gap()
{
    return 2 * bar_scale();
}

int32_t track_left()
{
    return bar_margin();
}

int32_t track_width()
{
    return screen_width - 2 * bar_margin();
}

// Scales 0 to log_size() onto the track, rounding down. The product is taken in 64 bits before the
// division, so a long log doesn't overflow it. At a width of 640 the track is 632 wide from x 4,
// so byte 500 of 1000 lands at 4 + 316 = 320.
int32_t x_of_position(int64_t position)
{
    // An empty log would divide by zero below.
    if (log_size() == 0) {
        return track_left();
    }
    return track_left() + static_cast<int32_t>(position * track_width() / log_size());
}

// The top third of the track marks each lock by its extra commands: a lock at the fewest leaves
// the track as it is, the costliest of the log is the brightest.
int32_t strip_height()
{
    return bar_row_height() / 3;
}

// Needs worst above 0 and extra from 1 to worst. With extra 1 and worst 4 the level is 64 + 47 =
// 111, giving red 111, green 83 and no blue.
uint32_t strip_colour(int32_t extra, int32_t worst)
{
    const int32_t level = 64 + 191 * extra / worst; // 64 to 255
    return static_cast<uint32_t>(level) << 16 | static_cast<uint32_t>(level * 3 / 4) << 8;
}

void draw_cost_strip(int32_t y)
{
    const std::vector<int32_t> extra = worst_extra_by_column(track_width());
    const int32_t worst = extra.empty() ? 0 : *std::max_element(extra.begin(), extra.end());
    // A worst of 0 skips the loop, which also keeps strip_colour from dividing by zero.
    for (int32_t column = 0; worst > 0 && column < track_width(); column++) {
        if (extra[static_cast<size_t>(column)] > 0) {
            fill_rect(track_left() + column, y, 1, strip_height(),
                      strip_colour(extra[static_cast<size_t>(column)], worst));
        }
    }
}

} // namespace

int32_t bar_scale()
{
    return screen_width / 640;
}

int32_t bar_row_height()
{
    return 8 * bar_scale();
}

int32_t bar_margin()
{
    return 4 * bar_scale();
}

int32_t bar_height()
{
    // One gap above the first row and one below each row: at scale 1, 2 + 4 * (8 + 2) = 42.
    return bar_gap() + bar_rows * (bar_row_height() + bar_gap());
}

int32_t bar_row_y(int32_t row)
{
    return screen_height + bar_gap() + row * (bar_row_height() + bar_gap());
}

void fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    SDL_SetRenderDrawColor(renderer, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, 255);
    const SDL_Rect rect{x, y, w, h};
    SDL_RenderFillRect(renderer, &rect);
}

void draw_track()
{
    const int32_t y = bar_row_y(0);
    const int32_t marker = x_of_position(log_position);
    // Painted back to front: the played part, the marks and then the marker each cover what lies
    // under them.
    fill_rect(track_left(), y, track_width(), bar_row_height(), track_colour);
    fill_rect(track_left(), y, marker - track_left(), bar_row_height(), played_colour);
    draw_cost_strip(y);
    fill_rect(marker - bar_scale(), y, 2 * bar_scale(), bar_row_height(), marker_colour);
}

int64_t position_at_x(int32_t x)
{
    // Clamping lets a drag run past either end, and including track_width() itself makes the log's
    // end reachable.
    const int64_t along = std::clamp(x - track_left(), 0, track_width());
    // Adding half the width rounds to the nearest byte.
    return (along * log_size() + track_width() / 2) / track_width();
}

int64_t position_clicked(int32_t x, int32_t y)
{
    const int32_t column = x - track_left();
    if (y >= bar_row_y(0) && y < bar_row_y(0) + strip_height() && column >= 0 && column < track_width()) {
        const int64_t lock = worst_lock_in_column(column, track_width());
        // A negative result means no mark here, so the press falls through to the plain position.
        if (lock >= 0) {
            return lock_position(lock);
        }
    }
    return position_at_x(x);
}
