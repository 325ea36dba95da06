// The controls: what a key or a pad button does for each command of the list (the block
// commands what the move log's byte does, carry_out_logged_command; the rest the controls' own:
// slots, the playfield style, the markers' messages and the sound's volume; end-game and begin
// nothing, the loops handle them), and the table of keys and pad buttons in effect.
#include "controls/keys.h"
#include "controls/keys_text.h"
#include "coach/coach.h"
#include "draw/draw.h"
#include "game/game.h"
#include "input/input.h"
#include "platform/sound_device.h"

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

void say_loop_begins()
{
    std::puts("SDLK_LEFTBRACKET:\nBeginning of Loop");
    carry_out_logged_command();
}

void say_loop_ends()
{
    std::puts("SDLK_LEFTBRACKET:\nEnd of Loop. Reset to beginning.");
    carry_out_logged_command();
}

#define MORVAT_ON_KEY(index, character, name, caption, on_replay, on_key, ...) on_key,

// What a key does, in the list's order.
constexpr command_action key_actions[command_count] = {GAME_COMMANDS(MORVAT_ON_KEY)};

#undef MORVAT_ON_KEY

// Stores the command's character in move_id, then acts; the loops' own commands and keys
// given nothing do nothing at all, so move_id keeps the previous command's caption, and so
// does a command with no character (the sound's). Returns the command carried out, or -1.
int32_t carry_out_command(int32_t command)
{
    if (command < 0 || key_actions[command] == nullptr) {
        return -1;
    }
    if (const char character = game_commands[command].character; character != 0) {
        move_id = character;
    }
    key_actions[command]();
    return command;
}

} // namespace

key_table keys_in_effect = default_key_table();

key_table default_key_table()
{
    static const key_table plain = read_default_keys().table;
    if (!coach_is_on()) {
        return plain;
    }
    static const key_table coached = read_default_keys().table;
    return coached;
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
