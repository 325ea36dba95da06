// The status panel at the left and the caption of the last command at the right.
#include "draw/draw.h"
#include "game/game.h"
#include "input/commands.h"

#include <cstdio>

// Turns the game's counters and last command into scaled text beside the playfield. Each counter
// is formatted into the shared text_buffer and then drawn from it at the shared text_x, so both
// must be set before a line is drawn. The panel and the caption each set font and text_x anew, so
// neither depends on which ran before.
char text_buffer[text_buffer_size];
int32_t text_x;
int32_t elapsed_seconds;
hud_drawer draw_hud = draw_status_panel;

namespace {

// Load's caption is the list's only while the selected slot holds a game.
constexpr const char* nothing_to_load_caption = "P pressed\nbut there\nis no game state\nto load.";

} // namespace

elapsed_time split_elapsed(int32_t seconds)
{
    elapsed_time t{};
    t.minutes = seconds / 60;
    t.seconds = seconds % 60;
    // Hours need the full minute count, so they are taken before it is reduced: 3725 seconds is 62
    // minutes and 5 seconds, which becomes 1:02:05.
    t.hours = t.minutes / 60;
    t.minutes = t.minutes % 60;
    return t;
}

const char* move_caption(char id)
{
    if (id == 0) {
        return "";
    }
    // Tested before the search, which would otherwise find the list's own caption for an empty
    // slot.
    if (id == command_character(command_load) && save_slots[save_index].saved == 0) {
        return nothing_to_load_caption;
    }
    for (const command_info& command : game_commands) {
        if (command.character == id) {
            return command.caption;
        }
    }
    return "";
}

namespace {

// Rows are counted in scaled glyph heights, so row 8 at scale 3 starts 24 unscaled glyph heights
// down.
void draw_panel_line(int32_t row, int32_t scale)
{
    draw_text_scaled(text_buffer, text_x, font.char_height * scale * row, scale);
}

} // namespace

void draw_status_panel()
{
    font = main_font;
    text_x = screen_width / 320;
    // Each call also moves the title's starting colour on by one, so the rainbow shifts from frame
    // to frame.
    draw_title_rainbow("Morvat\n Quob", text_x, 32, screen_width / 140);

    const int32_t s = screen_width / 360;
    std::snprintf(text_buffer, sizeof text_buffer, "Score %d", score);
    draw_panel_line(8, s);
    std::snprintf(text_buffer, sizeof text_buffer, "Lines %d", lines_cleared_total);
    draw_panel_line(9, s);
    std::snprintf(text_buffer, sizeof text_buffer, "This %c", static_cast<char>(main_block.id));
    draw_panel_line(10, s);
    std::snprintf(text_buffer, sizeof text_buffer, "Hold %c", static_cast<char>(hold_block.id));
    draw_panel_line(11, s);
    std::snprintf(text_buffer, sizeof text_buffer, "Move %d", move_count);
    draw_panel_line(12, s);
    std::snprintf(text_buffer, sizeof text_buffer, "B2B %d", back_to_back);
    draw_panel_line(13, s);
    std::snprintf(text_buffer, sizeof text_buffer, "Combo %d", combo);
    draw_panel_line(14, s);
    const elapsed_time t = split_elapsed(elapsed_seconds);
    std::snprintf(text_buffer, sizeof text_buffer, "Time %d:%02d:%02d", t.hours, t.minutes, t.seconds);
    draw_panel_line(15, s);
}

void draw_move_caption()
{
    font = main_font;
    text_x = screen_width * 22 / 32;
    const int32_t c = screen_width / 400;
    // Passing the caption through "%s" keeps a percent sign in it literal, and the size limit cuts
    // a caption too long for the buffer.
    std::snprintf(text_buffer, sizeof text_buffer, "%s", move_caption(move_id));
    draw_text_scaled(text_buffer, text_x, screen_height / 16, c);
}
