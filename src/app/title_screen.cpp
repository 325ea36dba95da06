// The title and credits screen, shown until a key of begin or end-game (Enter or Esc, unless a
// keys file says otherwise; Start or Back on a pad) is released or the window closed.
#include "app/app.h"
#include "draw/draw.h"
#include "controls/gamepads.h"
#include "controls/keys.h"

#include <cstdio>

namespace {

constexpr const char* programming_line = "Programming: The Morvat Quob team";
constexpr const char* inspiration_line = "Inspiration:    Puzzle players all over";
constexpr const char* email_line = "Email: team@morvatquob.example.org";
constexpr const char* prompt_line = "Press Enter to Begin game.";
constexpr const char* touch_prompt_line = "Tap the picture to begin.";
constexpr const char* web_line = "https://morvatquob.example.org/";
constexpr const char* credits_paragraph =
    "Game code: the Morvat Quob team, team@morvatquob.example.org\n"
    "Morvat Font module and font image: the Morvat Quob team\n"
    "Graphics, windows and keyboard: the SDL 2 library and its contributors\n"
    "\n"
    "Thanks to the people who invented, built and played falling-block games\n"
    "\n"
    "Nothing ever falls by itself here: every move is yours; every game replays\n"
    "exactly from its move log. Report bugs to bugs@morvatquob.example.org\n"
    "Made with care for players who like to think before they drop.";

const char* title_prompt = prompt_line;

void draw_title_line(const char* text, int32_t y, int32_t scale)
{
    std::snprintf(text_buffer, sizeof text_buffer, "%s", text);
    draw_text_scaled(text_buffer, text_x, y, scale);
}

void draw_title_frame()
{
    const int32_t h = screen_height;
    const int32_t w = screen_width;
    const int32_t ch = font.char_height;
    const int32_t s = w / 300;
    std::snprintf(text_buffer, sizeof text_buffer, "%s", title_text);
    draw_title_rainbow(text_buffer, text_x, h / 32, w / 100);
    draw_title_line(programming_line, 5 * ch * s, s);
    draw_title_line(inspiration_line, 6 * ch * s, s);
    draw_title_line(email_line, 8 * ch * s, s);
    draw_title_line(title_prompt, h * 10 / 16, s);
    draw_title_line(web_line, h * 7 / 16, w / 400);
    draw_title_line(credits_paragraph, h * 12 / 16, w / 500);
}

// Releasing a key or pad button of begin's or end-game's (Enter, Esc, Start, Back by default),
// or closing the window, leads into the game.
void handle_title_event()
{
    const bool key_leaves = event.type == SDL_KEYUP && leaves_title(key_kind::keyboard, event.key.keysym.sym);
    const bool pad_leaves = event.type == SDL_CONTROLLERBUTTONUP && leaves_title(key_kind::pad, event.cbutton.button);
    if (event.type == SDL_QUIT || key_leaves || pad_leaves) {
        running = 0;
    } else {
        handle_pad_plugging();
    }
}

} // namespace

void prompt_for_touch(bool touch)
{
    title_prompt = touch ? touch_prompt_line : prompt_line;
}

void set_up_title_screen()
{
    font = main_font;
    text_x = screen_width / 100;
    frame_delay_ms = 1000 / fps;
    running = 1;
}

void run_title_frame()
{
    begin_frame();
    draw_title_frame();
    finish_frame();
    while (SDL_PollEvent(&event)) {
        handle_title_event();
    }
    // This clears running too, but caught_signal stays set, and run_program then skips the game.
    end_loop_on_signal();
}

void title_screen()
{
    set_up_title_screen();
    while (running) {
        run_title_frame();
    }
}
