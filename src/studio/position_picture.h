// Pictures of a game at a position of its move log, drawn by the game's own drawing code, as
// the game shows that position while it replays the log at a given frame rate.
//
// Position i (the first i bytes carried out) is what frame i + 1 of the game loop shows: the
// replay carries out one byte per frame, after drawing. So the square stands at its angle in
// that frame, the panel's time is i / fps seconds, and the caption is the last byte's.
//
// What the log cannot tell: how long the title screen stayed up, which sets where the panel's
// rainbow title starts. The pictures take the shortest stay, one frame: the game's frame 1
// starts the rainbow at palette entry 1.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t title_screen_frames_assumed = 1;

// The directory of the running program, every link resolved (from /proc; from `program`, its
// argv[0], where there is no /proc).
std::string program_directory(const char* program);

// Finds the game's font image: "./font/FreeBASIC Font 8.bmp" where the game looks for it, then
// beside an installed program (<prefix>/share/morvat-quob/font/), then in the source tree the
// program was built from. Returns nullptr when there is none. `program` is argv[0].
const char* find_font_image(const char* program);

// Sets up the drawing code for pictures on the current `renderer` and screen size: layout,
// font (from `font_path`), rainbow palette and square. The font's loading lines go to stderr,
// and from then on the drawing code prints nothing (see drawing_messages). Returns 0, with a
// message on stderr, when the font cannot be loaded.
int32_t set_up_position_pictures(const char* font_path);
// Releases the font; call before the renderer goes.
void finish_position_pictures();

// Clears the screen and draws the game's frame for `position`, the rules being at it.
void draw_position_picture(int64_t position, int32_t fps);
