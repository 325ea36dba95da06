// Keys become commands: one table from SDL keycode to command character and action.
// Only the keycode counts; Shift, Caps Lock and the other modifiers are never looked at.
// The block commands do what the move log's table says (carry_out_logged_command); the rest
// are the keyboard's own: slots, the playfield style and the markers' messages.
#include "input/keys.h"
#include "draw/draw.h"
#include "input/input.h"
#include "game/game.h"

#include <SDL.h>

#include <cstdio>

namespace {

void select_slot()
{
    save_index = move_id - '0';
    std::printf("State %d selected.\n", save_index);
}

void use_filled_style()
{
    draw_grid = draw_grid_filled;
}
void use_outlined_style()
{
    draw_grid = draw_grid_outlined;
}

void mark_loop_begin()
{
    std::puts("SDLK_LEFTBRACKET:\nBeginning of Loop");
    carry_out_logged_command();
}

void mark_loop_end()
{
    std::puts("SDLK_LEFTBRACKET:\nEnd of Loop. Reset to beginning.");
    carry_out_logged_command();
}

struct key_command {
    SDL_Keycode key;
    char id;
    command_action action;
};

constexpr key_command key_commands[] = {
    {SDLK_w, 'W', carry_out_logged_command},
    {SDLK_UP, 'W', carry_out_logged_command},
    {SDLK_s, 'S', carry_out_logged_command},
    {SDLK_DOWN, 'S', carry_out_logged_command},
    {SDLK_a, 'A', carry_out_logged_command},
    {SDLK_LEFT, 'A', carry_out_logged_command},
    {SDLK_d, 'D', carry_out_logged_command},
    {SDLK_RIGHT, 'D', carry_out_logged_command},
    {SDLK_x, 'X', carry_out_logged_command},
    {SDLK_z, 'Z', carry_out_logged_command},
    {SDLK_c, 'C', carry_out_logged_command},
    {SDLK_i, 'I', save_game_state},
    {SDLK_p, 'P', load_game_state},
    {SDLK_0, '0', select_slot},
    {SDLK_1, '1', select_slot},
    {SDLK_2, '2', select_slot},
    {SDLK_3, '3', select_slot},
    {SDLK_4, '4', select_slot},
    {SDLK_5, '5', select_slot},
    {SDLK_6, '6', select_slot},
    {SDLK_7, '7', select_slot},
    {SDLK_8, '8', select_slot},
    {SDLK_9, '9', select_slot},
    {SDLK_q, 'q', use_filled_style},
    {SDLK_e, 'e', use_outlined_style},
    {SDLK_LEFTBRACKET, '[', mark_loop_begin},
    {SDLK_RIGHTBRACKET, ']', mark_loop_end},
};

} // namespace

void handle_command_key(int32_t key)
{
    for (const key_command& command : key_commands) {
        if (command.key == key) {
            move_id = command.id;
            command.action();
            return;
        }
    }
}
