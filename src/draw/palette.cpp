// The rainbow palette: a closed loop of fully saturated hues, and its cursor.
#include "draw/draw.h"

int32_t morvat_palette[morvat_palette_capacity];
int32_t morvat_palette_length;
int32_t morvat_palette_index;
int32_t title_color_index;

namespace {

// One segment of the hue loop: which level changes, and in which direction.
struct hue_segment {
    int32_t channel; // 0 red, 1 green, 2 blue
    int32_t delta;   // +1 rising, -1 falling
};

constexpr hue_segment hue_segments[6] = {
    {1, +1}, // red towards yellow
    {0, -1}, // yellow towards green
    {2, +1}, // green towards cyan
    {1, -1}, // cyan towards blue
    {0, +1}, // blue towards magenta
    {2, -1}, // magenta towards red
};

} // namespace

// n steps between neighbouring pure hues give 6n colours. An n too large for the table
// is clamped to the largest that fits, so nothing is written past its end.
void make_rainbow_palette(int32_t n)
{
    if (n > rainbow_steps_limit) {
        n = rainbow_steps_limit;
    }
    int32_t level[3] = {n, 0, 0};
    int32_t i = 0;
    for (const hue_segment& segment : hue_segments) {
        int32_t& changing = level[segment.channel];
        while (segment.delta > 0 ? changing < n : changing > 0) {
            morvat_palette[i] = ((level[0] * 255 / n) << 16) + ((level[1] * 255 / n) << 8) + level[2] * 255 / n;
            i = i + 1;
            changing += segment.delta;
        }
    }
    morvat_palette_length = i;
    morvat_palette_index = 0;
}

void palette_next()
{
    morvat_palette_index = morvat_palette_index + 1;
    if (morvat_palette_index >= morvat_palette_length) {
        morvat_palette_index = 0;
    }
}

void draw_title_rainbow(const char* text, int32_t x, int32_t y, int32_t scale)
{
    morvat_palette_index = title_color_index;
    draw_text_rainbow(text, x, y, scale);
    title_color_index = title_color_index + 1;
    if (title_color_index >= morvat_palette_length) {
        title_color_index = 0;
    }
}
