// The controls: keys and gamepad buttons become the game's commands through one table, the
// keys in effect. Without a keys file it is the game's own table; a keys file (keys_file.h)
// may give any command other keys. Only the keycode counts, never the modifiers.
#pragma once

#include <cstdint>
#include <vector>

// ---------------------------------------------------------------- commands

// Every command a key or a pad button can be given, in the order the keys file is printed.
enum command_index : int32_t {
    command_up,
    command_down,
    command_left,
    command_right,
    command_turn_clockwise,
    command_turn_counter_clockwise,
    command_hold,
    command_save,
    command_load,
    command_slot_0, // command_slot_0 + n selects slot n
    command_slot_9 = command_slot_0 + 9,
    command_filled,
    command_outlined,
    command_loop_begin,
    command_loop_end,
    command_end_game, // Esc: the game loop ends (and, released, the title screen too)
    command_begin,    // Enter released: the title screen leads into the game
    command_mute,     // the sound off, or on again
    command_volume_down,
    command_volume_up,
    command_count
};

// A command's name in the keys file ("left", "slot-0", "end-game"), or nullptr out of range.
const char* command_name(int32_t command);
// The command named `name`, or -1.
int32_t command_named(const char* name);
// The character a command stores in move_id ('A' for left, '0' for slot-0), or 0 for the loops'
// own commands (end-game, begin), the sound's (mute, volume-down, volume-up) and out of range.
char command_character(int32_t command);

// ---------------------------------------------------------------- the table

enum class key_kind : int32_t {
    keyboard, // code is an SDL keycode
    pad,      // code is an SDL game controller button
};

struct key_binding {
    int32_t command; // a command_index
    key_kind kind;
    int32_t code;
};

// Bindings in no particular order; a key or button is given to one command at most.
using key_table = std::vector<key_binding>;

// The game's own table: the keys of old, and the pad's D-pad, face buttons, shoulders, Start
// and Back.
key_table default_key_table();

extern key_table keys_in_effect; // what the loops look keys and buttons up in

// The command that the keys in effect give a key or button, or -1.
int32_t command_of(key_kind kind, int32_t code);

// ---------------------------------------------------------------- what the loops call

// One key-down (repeat 0) with its SDL keycode: the command it is given, unless that is
// end-game or begin (the loops' own); keys given nothing do nothing. Returns the command
// carried out, or -1.
int32_t handle_command_key(int32_t key);
// The same for one pad button pressed (SDL_CONTROLLERBUTTONDOWN's button).
int32_t handle_pad_button(int32_t button);

// For a program with keys of its own (the viewer): the key's command when it is one of the
// sound's (mute, volume-down, volume-up), else nothing.
void handle_sound_key(int32_t key);

// 1 when the key or button ends the game (end-game's), else 0.
int32_t ends_game(key_kind kind, int32_t code);
// 1 when releasing the key or button leaves the title screen (begin's or end-game's), else 0.
int32_t leaves_title(key_kind kind, int32_t code);
