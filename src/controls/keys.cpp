// The controls: one table of commands (name, command character, action) and the table of
// keys and pad buttons in effect. The block commands do what the move log's table says
// (carry_out_logged_command); the rest are the controls' own: slots, the playfield style and
// the markers' messages, and the sound's volume. End-game and begin have no action here: the
// loops handle them.
#include "controls/keys.h"
#include "draw/draw.h"
#include "game/game.h"
#include "input/input.h"
#include "platform/sound_device.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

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

struct command_row {
    const char* name;      // in the keys file
    char id;               // the move_id it sets; 0 for the loops' own commands and the sound's
    command_action action; // nullptr for the loops' own commands
};

// In command_index order.
constexpr command_row commands[command_count] = {
    {"up", 'W', carry_out_logged_command},
    {"down", 'S', carry_out_logged_command},
    {"left", 'A', carry_out_logged_command},
    {"right", 'D', carry_out_logged_command},
    {"turn-clockwise", 'X', carry_out_logged_command},
    {"turn-counter-clockwise", 'Z', carry_out_logged_command},
    {"hold", 'C', carry_out_logged_command},
    {"save", 'I', save_game_state},
    {"load", 'P', load_game_state},
    {"slot-0", '0', select_slot},
    {"slot-1", '1', select_slot},
    {"slot-2", '2', select_slot},
    {"slot-3", '3', select_slot},
    {"slot-4", '4', select_slot},
    {"slot-5", '5', select_slot},
    {"slot-6", '6', select_slot},
    {"slot-7", '7', select_slot},
    {"slot-8", '8', select_slot},
    {"slot-9", '9', select_slot},
    {"filled", 'q', use_filled_style},
    {"outlined", 'e', use_outlined_style},
    {"loop-begin", '[', mark_loop_begin},
    {"loop-end", ']', mark_loop_end},
    {"end-game", 0, nullptr},
    {"begin", 0, nullptr},
    {"mute", 0, toggle_mute},
    {"volume-down", 0, turn_volume_down},
    {"volume-up", 0, turn_volume_up},
};

constexpr key_kind keyboard = key_kind::keyboard;
constexpr key_kind pad = key_kind::pad;

// The game's own keys, and the pad: D-pad moves, south turns clockwise, east counter-clockwise,
// west and the shoulders hold, Start begins, Back ends the game. Slots, saves, styles and
// markers have no pad button unless a keys file gives them one.
constexpr key_binding default_bindings[] = {
    {command_up, keyboard, SDLK_w},
    {command_up, keyboard, SDLK_UP},
    {command_up, pad, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {command_down, keyboard, SDLK_s},
    {command_down, keyboard, SDLK_DOWN},
    {command_down, pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {command_left, keyboard, SDLK_a},
    {command_left, keyboard, SDLK_LEFT},
    {command_left, pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {command_right, keyboard, SDLK_d},
    {command_right, keyboard, SDLK_RIGHT},
    {command_right, pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {command_turn_clockwise, keyboard, SDLK_x},
    {command_turn_clockwise, pad, SDL_CONTROLLER_BUTTON_A},
    {command_turn_counter_clockwise, keyboard, SDLK_z},
    {command_turn_counter_clockwise, pad, SDL_CONTROLLER_BUTTON_B},
    {command_hold, keyboard, SDLK_c},
    {command_hold, pad, SDL_CONTROLLER_BUTTON_X},
    {command_hold, pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {command_hold, pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {command_save, keyboard, SDLK_i},
    {command_load, keyboard, SDLK_p},
    {command_slot_0 + 0, keyboard, SDLK_0},
    {command_slot_0 + 1, keyboard, SDLK_1},
    {command_slot_0 + 2, keyboard, SDLK_2},
    {command_slot_0 + 3, keyboard, SDLK_3},
    {command_slot_0 + 4, keyboard, SDLK_4},
    {command_slot_0 + 5, keyboard, SDLK_5},
    {command_slot_0 + 6, keyboard, SDLK_6},
    {command_slot_0 + 7, keyboard, SDLK_7},
    {command_slot_0 + 8, keyboard, SDLK_8},
    {command_slot_0 + 9, keyboard, SDLK_9},
    {command_filled, keyboard, SDLK_q},
    {command_outlined, keyboard, SDLK_e},
    {command_loop_begin, keyboard, SDLK_LEFTBRACKET},
    {command_loop_end, keyboard, SDLK_RIGHTBRACKET},
    {command_end_game, keyboard, SDLK_ESCAPE},
    {command_end_game, pad, SDL_CONTROLLER_BUTTON_BACK},
    {command_begin, keyboard, SDLK_RETURN},
    {command_begin, pad, SDL_CONTROLLER_BUTTON_START},
    {command_mute, keyboard, SDLK_m},
};

// Stores the command's character in move_id, then acts; the loops' own commands and keys
// given nothing do nothing at all, so move_id keeps the previous command's caption (and so do
// the sound's commands, which have no character). Returns the command carried out, or -1.
int32_t carry_out_command(int32_t command)
{
    if (command < 0 || commands[command].action == nullptr) {
        return -1;
    }
    if (commands[command].id != 0) {
        move_id = commands[command].id;
    }
    commands[command].action();
    return command;
}

} // namespace

key_table keys_in_effect = default_key_table();

const char* command_name(int32_t command)
{
    return command >= 0 && command < command_count ? commands[command].name : nullptr;
}

char command_character(int32_t command)
{
    return command >= 0 && command < command_count ? commands[command].id : 0;
}

int32_t command_named(const char* name)
{
    for (int32_t command = 0; command < command_count; command++) {
        if (std::strcmp(commands[command].name, name) == 0) {
            return command;
        }
    }
    return -1;
}

key_table default_key_table()
{
    return key_table(std::begin(default_bindings), std::end(default_bindings));
}

int32_t command_of(key_kind kind, int32_t code)
{
    for (const key_binding& binding : keys_in_effect) {
        if (binding.kind == kind && binding.code == code) {
            return binding.command;
        }
    }
    return -1;
}

int32_t handle_command_key(int32_t key)
{
    return carry_out_command(command_of(key_kind::keyboard, key));
}

int32_t handle_pad_button(int32_t button)
{
    return carry_out_command(command_of(key_kind::pad, button));
}

void handle_sound_key(int32_t key)
{
    const int32_t command = command_of(key_kind::keyboard, key);
    if (command == command_mute || command == command_volume_down || command == command_volume_up) {
        carry_out_command(command);
    }
}

int32_t ends_game(key_kind kind, int32_t code)
{
    return command_of(kind, code) == command_end_game ? 1 : 0;
}

int32_t leaves_title(key_kind kind, int32_t code)
{
    const int32_t command = command_of(kind, code);
    return command == command_begin || command == command_end_game ? 1 : 0;
}
