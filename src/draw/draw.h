// Everything put on the screen: the playfield, the bitmap font and its text, the colour
// palette, the status panel and command captions, and the spinning polygon.
// Drawing only reads the game's state.
#pragma once

#include <cstdint>
#include <cstdio>

#include <SDL.h>

#include "draw/screen.h"
#include "game/game.h"

// ---------------------------------------------------------------- messages

// The drawing code's few messages (the font's loading lines, "Error: Block in Way", a glyph
// SDL refuses) are printed while this is 1, as in the game. Where they go: stdout while
// drawing_output is nullptr, as in the game. Tools that keep stdout for their own lines point
// it at stderr, and turn the messages off where they would repeat in every picture.
extern int32_t drawing_messages;
extern std::FILE* drawing_output;
// Prints a message of the drawing code as printf does, while drawing_messages is 1.
void drawing_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------- playfield

extern int32_t block_size;         // side of one cell in pixels
extern int32_t grid_offset_x;      // x of the playfield's left edge
extern int32_t border_size;        // width of each side wall
extern int32_t display_grid[4096]; // the grid with the active block stamped in, rebuilt each frame

using draw_style = void (*)();
extern draw_style draw_grid; // the current playfield style

void compute_playfield_layout();
void build_display_grid();
void draw_grid_filled();
void draw_grid_outlined();
void draw_walls();

// A stack a puzzle asks to build, drawn as outlines in the cells still empty: a colour a cell,
// indexed as the grid (0: none). All 0 outside a puzzle, and nothing is drawn.
extern int32_t target_outline[grid_width * grid_height];
void draw_target_outline();
// The outline of a stack given as its letters, a cell each, row by row from the top: '.' none,
// a block's letter in its colour, '#' (any block) light grey, '+' (filled or empty) dark grey.
void outline_target(const char* letters);

// ---------------------------------------------------------------- font and text

struct morvat_font {
    int32_t char_width;   // glyph width in pixels: image width / 95
    int32_t char_height;  // glyph height in pixels: image height
    SDL_Surface* surface; // the image as ARGB8888, read by rainbow text
    SDL_Texture* texture; // the image on the renderer, copied by scaled text
};

constexpr int32_t font_glyph_count = 95; // characters 32 to 126

// The font image, where the game reads it: relative to its working directory. Tools that look
// elsewhere too use the part after "./" (font_image_in_directory).
constexpr const char* font_image_path = "./font/FreeBASIC Font 8.bmp";
constexpr const char* font_image_in_directory = font_image_path + 2; // "font/FreeBASIC Font 8.bmp"

extern morvat_font main_font; // owns the surface and texture
extern morvat_font font;      // the current font: a copy of main_font

morvat_font load_font(const char* path);
void draw_text_scaled(const char* text, int32_t x, int32_t y, int32_t scale);
void draw_text_rainbow(const char* text, int32_t x, int32_t y, int32_t scale);
void free_font(morvat_font record);

// The drawing's resources as the game loads them at start-up: the font image as main_font and
// the current font, then the game's rainbow palette. Pictures of the game made by the tools
// load theirs the same way.
void load_drawing_resources(const char* font_path);

// ---------------------------------------------------------------- palette

constexpr int32_t game_rainbow_steps = 40; // the game's palette: 6 * 40 = 240 colours

// The table holds 2^24 colours (64 MiB), whatever the game uses of it. The web page's program
// holds only the game's own palette (cmake/web.cmake defines MORVAT_GAME_PALETTE_ONLY), so that
// a phone starts it in a small memory.
#ifdef MORVAT_GAME_PALETTE_ONLY
constexpr int32_t morvat_palette_capacity = 6 * game_rainbow_steps;
#else
constexpr int32_t morvat_palette_capacity = 16777216;
#endif
constexpr int32_t rainbow_steps_limit = morvat_palette_capacity / 6; // largest n that fits

extern int32_t morvat_palette[morvat_palette_capacity]; // colours 0x00RRGGBB
extern int32_t morvat_palette_length;                   // valid entries
extern int32_t morvat_palette_index;                    // the cursor
extern int32_t title_color_index;                       // where the next rainbow title starts

void make_rainbow_palette(int32_t n);
void palette_next();
// Draws a rainbow title starting at title_color_index, then moves that start one step on.
void draw_title_rainbow(const char* text, int32_t x, int32_t y, int32_t scale);

// ---------------------------------------------------------------- status panel and captions

constexpr int32_t text_buffer_size = 1024;
extern char text_buffer[text_buffer_size]; // every line of text is formatted into it
extern int32_t text_x;                     // left edge of the text group being drawn

struct elapsed_time {
    int32_t hours, minutes, seconds;
};
extern int32_t elapsed_seconds; // time played, shown by the panel; the frame loop sets it

elapsed_time split_elapsed(int32_t seconds);
const char* move_caption(char id); // the caption for a command character ("" for none)

void draw_status_panel();
void draw_move_caption();

using hud_drawer = void (*)();
extern hud_drawer draw_hud; // draws the status panel every frame

// ---------------------------------------------------------------- spinning polygon

struct polygon_shape {
    double cx, cy;   // centre in pixels
    int32_t sides;   // number of corners
    double radius;   // centre to corner, in pixels
    double radians;  // rotation; 0 puts corner 0 straight above the centre
    SDL_Color color; // colour of every vertex
    int32_t step;    // each triangle joins corner i, corner i + step and the centre
};

constexpr int32_t polygon_corner_capacity = 4096;
constexpr double polygon_angle_step = 0.01745329238474369; // one degree, as a float, widened

extern polygon_shape polygon;
extern int32_t polygon_x[polygon_corner_capacity];
extern int32_t polygon_y[polygon_corner_capacity];
extern SDL_Vertex triangle_vertices[3];

void polygon_init();
void set_up_square(); // the game's polygon: a white square beside the playfield
double round_half_away(double v);
void polygon_points();
void polygon_fill_step();

// ---------------------------------------------------------------- the game's picture

// Everything a frame of the game shows, drawn after the clear and before the present: the
// playfield with the block stamped in, the square, the walls, the panel and the caption.
// The game loop draws every frame with it, and the tools that draw positions of a game use
// it too, so their pictures are the game's own.
void draw_game_picture();
// The same frame with the playfield of `stack` (grid_width x grid_height cells) and no block in
// play, but a block's ghost: its cells' outlines and a dimmed fill. The coach's fewest are shown so.
void draw_game_picture_showing(const int32_t* stack, const block& ghost);

// The square's angle in the game's frame `frame` (1 for the first frame of the game loop):
// the loop adds one step per frame, and so does this, so the sum rounds the same way.
double square_radians_in_frame(int64_t frame);

// ---------------------------------------------------------------- the whole drawing state

// Puts the screen and every drawing variable back to its value at program start, for tests
// and for tools that draw many pictures in one run.
void reset_drawing_state();
