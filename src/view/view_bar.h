// The bar below the viewer's picture, from the top: the track (click or drag on the bar to go
// there; its top third marks each lock by its extra commands), the status line, the keys, and
// the last message. Text is the game's font, scaled like the panel's.
#pragma once

#include <cstdint>

int32_t bar_scale();
int32_t bar_row_height();
int32_t bar_margin();
int32_t bar_height();
int32_t bar_row_y(int32_t row); // the top of row 0 (the track) to 3 (the message)

void fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);

// The track at the position shown.
void draw_track();
// Where a press of the button on the bar at (x, y) goes: on a lock's mark, just after that lock;
// anywhere else, the part of the log under the pointer (the track's left end is 0, its right end
// the log's end).
int64_t position_clicked(int32_t x, int32_t y);
int64_t position_at_x(int32_t x);
