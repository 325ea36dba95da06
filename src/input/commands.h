// Every command of the game, once: its character, its name in the keys file, its caption, what
// its byte does in the move log, what it may do to the block, its default keys and its button
// on the page. The replay's byte table, the controls' command and key tables, the captions,
// the page's buttons and key hint, and the solver's move set are all made from this list (as
// the snapshot and the save slots are made from game.h's lists), so that a new command is one
// row here and its operation. Headless: keys are written as the keys file names them, and the
// controls read them (keys_text.h).
#pragma once

#include "game/game.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

using command_action = void (*)();

// A marker's operation in a replay: its byte enters the log, and that is all it does.
void record_marker();

// ---------------------------------------------------------------- what a command does to the block

// How a command may move the block in play: a shift by columns and rows, or a quarter turn
// that, blocked, kicks a T block aside and one row lower, or up to kick_rows lower.
struct block_move {
    int8_t columns = 0;       // + to the right
    int8_t rows = 0;          // + down
    int8_t quarter_turns = 0; // +1 clockwise, -1 counter-clockwise
    int8_t kick_columns = 0;  // where a blocked turn of a T tries next
    int8_t kick_rows = 0;     // the most rows lower that the kick tries

    constexpr bool moves() const { return columns != 0 || rows != 0 || quarter_turns != 0; }
    constexpr int most_rows_down() const { return rows > kick_rows ? rows : kick_rows; }
    bool operator==(const block_move&) const = default;
};

constexpr block_move no_move{};
constexpr block_move shift_by(int columns, int rows)
{
    return {static_cast<int8_t>(columns), static_cast<int8_t>(rows), 0, 0, 0};
}
constexpr block_move turn_by(int quarter_turns, int kick_columns, int kick_rows)
{
    return {0, 0, static_cast<int8_t>(quarter_turns), static_cast<int8_t>(kick_columns),
            static_cast<int8_t>(kick_rows)};
}

// Whether a command brings another block into play.
enum class brings_in : int8_t {
    never,
    on_lock, // when it locks the block in play: the next block comes
    always,  // each time (hold, and a load puts back a saved game's block)
};

// Where the page puts a command's button.
enum class page_button : int8_t {
    none, // no button (the loops' own commands)
    main, // large, by the picture
    more, // in the drawer of the rest
};

// ---------------------------------------------------------------- the list

// The commands in the order the keys file lists them (-print-keys). Each row:
//
//   X(index, character, name, caption, on_replay, on_key, move, brings_in,
//     keys, button, place, label, description, hint)
//
//   index        command_<index> in code
//   character    what it stores in move_id, and its byte in the move log; 0 for none (the
//                loops' own end-game and begin, which store nothing)
//   name         its name in the keys file
//   caption      what the panel shows right of the playfield after it ("" for nothing)
//   on_replay    what its byte does in a replay, an operation of the rules; nullptr for a
//                command that never enters the move log
//   on_key       what a key or a button does (controls/keys.cpp); nullptr for the loops' own,
//                which the loops handle themselves
//   move         what it may do to the block in play: shift_by, turn_by or no_move
//   brings_in    whether it brings another block into play: never, on_lock or always
//   keys         its default keys and pad buttons, as a keys file writes them
//   button       its button on the page: main, more or none
//   place        its place among the page's buttons and in the key hint
//   label        its button's text
//   description  what its button does, for its title and a screen reader
//   hint         what the page's key hint says its keys do ("" leaves it out); rows of the same
//                hint one after another share a phrase ("Z and X turn", "0-9 slot")
//
// clang-format off
#define GAME_COMMANDS(X)                                                                                          \
    X(up, 'W', "up", "W/Up", move_up, carry_out_logged_command, shift_by(0, -1), never,                           \
      "W, Up, pad:dpup", main, 3, "\u2191", "Move up", "up")                                                      \
    X(down, 'S', "down", "S/Down", move_down, carry_out_logged_command, shift_by(0, 1), on_lock,                  \
      "S, Down, pad:dpdown", main, 4, "\u2193", "Move down, lock when blocked", "down")                           \
    X(left, 'A', "left", "A/Left", move_left, carry_out_logged_command, shift_by(-1, 0), never,                    \
      "A, Left, pad:dpleft", main, 1, "\u2190", "Move left", "left")                                              \
    X(right, 'D', "right", "D/Right", move_right, carry_out_logged_command, shift_by(1, 0), never,                \
      "D, Right, pad:dpright", main, 2, "\u2192", "Move right", "right")                                          \
    X(turn_clockwise, 'X', "turn-clockwise", "X/Rotate Right", rotate_right, carry_out_logged_command,            \
      turn_by(1, -1, 2), never, "X, pad:a", main, 6, "\u21bb", "Turn clockwise", "turn")                          \
    X(turn_counter_clockwise, 'Z', "turn-counter-clockwise", "Z/Rotate Left", rotate_left,                        \
      carry_out_logged_command, turn_by(-1, 1, 2), never, "Z, pad:b", main, 5, "\u21ba",                          \
      "Turn counter-clockwise", "turn")                                                                           \
    X(hold, 'C', "hold", "C/Hold Block", hold_current_block, carry_out_logged_command, no_move, always,           \
      "C, pad:x, pad:leftshoulder, pad:rightshoulder", main, 7, "Hold", "Hold", "holds")                          \
    X(save, 'I', "save", "I/Game Save", nullptr, save_game_state, no_move, never,                                 \
      "I", more, 18, "Save", "Save into the slot", "saves")                                                       \
    X(load, 'P', "load", "P/Game Load", nullptr, load_game_state, no_move, always,                                \
      "P", more, 19, "Load", "Load from the slot", "loads")                                                       \
    X(slot_0, '0', "slot-0", "State 0\nselected.", nullptr, select_slot, no_move, never,                          \
      "0", more, 8, "0", "Slot 0", "slot")                                                                        \
    X(slot_1, '1', "slot-1", "State 1\nselected.", nullptr, select_slot, no_move, never,                          \
      "1", more, 9, "1", "Slot 1", "slot")                                                                        \
    X(slot_2, '2', "slot-2", "State 2\nselected.", nullptr, select_slot, no_move, never,                          \
      "2", more, 10, "2", "Slot 2", "slot")                                                                       \
    X(slot_3, '3', "slot-3", "State 3\nselected.", nullptr, select_slot, no_move, never,                          \
      "3", more, 11, "3", "Slot 3", "slot")                                                                       \
    X(slot_4, '4', "slot-4", "State 4\nselected.", nullptr, select_slot, no_move, never,                          \
      "4", more, 12, "4", "Slot 4", "slot")                                                                       \
    X(slot_5, '5', "slot-5", "State 5\nselected.", nullptr, select_slot, no_move, never,                          \
      "5", more, 13, "5", "Slot 5", "slot")                                                                       \
    X(slot_6, '6', "slot-6", "State 6\nselected.", nullptr, select_slot, no_move, never,                          \
      "6", more, 14, "6", "Slot 6", "slot")                                                                       \
    X(slot_7, '7', "slot-7", "State 7\nselected.", nullptr, select_slot, no_move, never,                          \
      "7", more, 15, "7", "Slot 7", "slot")                                                                       \
    X(slot_8, '8', "slot-8", "State 8\nselected.", nullptr, select_slot, no_move, never,                          \
      "8", more, 16, "8", "Slot 8", "slot")                                                                       \
    X(slot_9, '9', "slot-9", "State 9\nselected.", nullptr, select_slot, no_move, never,                          \
      "9", more, 17, "9", "Slot 9", "slot")                                                                       \
    X(filled, 'q', "filled", "", nullptr, use_filled_style, no_move, never,                                       \
      "Q", more, 22, "Filled", "Filled playfield", "")                                                            \
    X(outlined, 'e', "outlined", "", nullptr, use_outlined_style, no_move, never,                                 \
      "E", more, 23, "Outlined", "Outlined playfield", "")                                                        \
    X(loop_begin, '[', "loop-begin", "", record_marker, say_loop_begins, no_move, never,                          \
      "[", more, 20, "[", "Marker: loop begins", "")                                                              \
    X(loop_end, ']', "loop-end", "", record_marker, say_loop_ends, no_move, never,                                \
      "]", more, 21, "]", "Marker: loop ends", "")                                                                \
    X(end_game, 0, "end-game", "", nullptr, nullptr, no_move, never,                                              \
      "Escape, pad:back", none, 24, "", "", "ends the game")                                                      \
    X(begin, 0, "begin", "", nullptr, nullptr, no_move, never,                                                    \
      "Return, pad:start", none, 25, "", "", "")                                                                  \
    X(mute, 0, "mute", "", nullptr, toggle_mute, no_move, never,                                                  \
      "M", none, 26, "", "", "")                                                                                  \
    X(volume_down, 0, "volume-down", "", nullptr, turn_volume_down, no_move, never,                               \
      "", none, 27, "", "", "")                                                                                   \
    X(volume_up, 0, "volume-up", "", nullptr, turn_volume_up, no_move, never,                                     \
      "", none, 28, "", "", "")                                                                                   \
    X(retry_block, 0, "retry-block", "", nullptr, coach_retry_block, no_move, always,                             \
      "R", main, 29, "Retry", "Retry the block locked last", "retries the block")                                 \
    X(show_fewest, 0, "show-fewest", "", nullptr, coach_show_fewest, no_move, never,                              \
      "G", none, 30, "", "", "shows the fewest")                                                                  \
    MORE_GAME_COMMANDS(X)
// clang-format on

// Rows a build adds of its own, after the game's: the tests build the game once more with two
// more commands, to show that a row and its operation are all a command needs
// (tests/unit/input/more_commands/).
#ifndef MORE_GAME_COMMANDS
#define MORE_GAME_COMMANDS(X)
#endif

#define MORVAT_COMMAND_INDEX(index, ...) command_##index,

// Every command, in the list's order.
enum command_index : int32_t {
    GAME_COMMANDS(MORVAT_COMMAND_INDEX) //
    command_count
};

#undef MORVAT_COMMAND_INDEX

// ---------------------------------------------------------------- what code reads of a command

// Whether a row names an operation for the replay, told by its type, not its address (which is
// no constant where the sanitizers instrument the program).
template <class F>
constexpr bool names_an_operation(F)
{
    return true;
}
constexpr bool names_an_operation(std::nullptr_t)
{
    return false;
}

struct command_info {
    char character;
    const char* name;
    const char* caption;
    command_action on_replay;
    bool in_log; // on_replay names an operation: the command enters the move log
    block_move move;
    brings_in brings;
    const char* keys;
    page_button button;
    int32_t place;
    const char* label;
    const char* description;
    const char* hint;

    constexpr bool logged() const { return in_log; }
    // A command of the move log that moves or turns the block: the solver's moves.
    constexpr bool moves_block() const { return logged() && move.moves(); }
    // A command of the move log that shifts the block without turning it: held down on the
    // page, its button repeats.
    constexpr bool shifts_block() const { return logged() && (move.columns != 0 || move.rows != 0); }
};

#define MORVAT_COMMAND_INFO(index, character, name, caption, on_replay, on_key, move, brings, keys, button, place, \
                            label, description, hint)                                                              \
    {character,                                                                                                    \
     name,                                                                                                         \
     caption,                                                                                                      \
     on_replay,                                                                                                    \
     names_an_operation(on_replay),                                                                                \
     move,                                                                                                         \
     brings_in::brings,                                                                                            \
     keys,                                                                                                         \
     page_button::button,                                                                                          \
     place,                                                                                                        \
     label,                                                                                                        \
     description,                                                                                                  \
     hint},

inline constexpr command_info game_commands[command_count] = {GAME_COMMANDS(MORVAT_COMMAND_INFO)};

#undef MORVAT_COMMAND_INFO

// A command's name in the keys file ("left", "slot-0", "end-game"), or nullptr out of range.
constexpr const char* command_name(int32_t command)
{
    return command >= 0 && command < command_count ? game_commands[command].name : nullptr;
}

// The command named `name`, or -1.
inline int32_t command_named(const char* name)
{
    for (int32_t command = 0; command < command_count; command++) {
        if (std::strcmp(game_commands[command].name, name) == 0) {
            return command;
        }
    }
    return -1;
}

// The character a command stores in move_id ('A' for left, '0' for slot-0), or 0 for the loops'
// own commands (end-game, begin) and out of range.
constexpr char command_character(int32_t command)
{
    return command >= 0 && command < command_count ? game_commands[command].character : 0;
}

// The command of the move log whose byte `byte` is, or nullptr for a byte that is none (a
// replay passes over it).
constexpr const command_info* logged_command(unsigned char byte)
{
    constexpr auto by_byte = [] {
        std::array<int8_t, 256> index{};
        index.fill(-1);
        for (int32_t command = 0; command < command_count; command++) {
            if (game_commands[command].logged()) {
                index[static_cast<unsigned char>(game_commands[command].character)] = static_cast<int8_t>(command);
            }
        }
        return index;
    }();
    return by_byte[byte] < 0 ? nullptr : &game_commands[by_byte[byte]];
}

// The coach's commands (coach/coach.h): their keys of the list are in effect only while the coach
// is on (-coach, and in a page), so that without it the game's keys are what they always were.
constexpr command_index coach_commands[] = {command_retry_block, command_show_fewest};

constexpr bool is_coach_command(int32_t command)
{
    for (const command_index coach_command : coach_commands) {
        if (command == coach_command) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- what holds for every command

// The most rows a shift of a logged command moves the block down, the most columns aside, and
// the most rows a turn's kick goes down: the solver's bounds and its search count on them.
constexpr int most_rows_down_by_a_shift()
{
    int most = 0;
    for (const command_info& c : game_commands) {
        most = c.logged() && c.move.rows > most ? c.move.rows : most;
    }
    return most;
}
constexpr int most_columns_aside_by_a_shift()
{
    int most = 0;
    for (const command_info& c : game_commands) {
        const int columns = c.move.columns < 0 ? -c.move.columns : c.move.columns;
        most = c.logged() && columns > most ? columns : most;
    }
    return most;
}
constexpr int most_rows_down_by_a_kick()
{
    int most = 0;
    for (const command_info& c : game_commands) {
        most = c.logged() && c.move.kick_rows > most ? c.move.kick_rows : most;
    }
    return most;
}

namespace command_list_checks {

// A byte of the move log, a move_id and a caption each name one command.
constexpr bool characters_differ()
{
    for (int32_t a = 0; a < command_count; a++) {
        for (int32_t b = a + 1; b < command_count; b++) {
            if (game_commands[a].character != 0 && game_commands[a].character == game_commands[b].character) {
                return false;
            }
        }
    }
    return true;
}

// What enters the log is its character: a logged command must have one.
constexpr bool logged_commands_have_characters()
{
    for (const command_info& c : game_commands) {
        if (c.logged() && c.character == 0) {
            return false;
        }
    }
    return true;
}

// A command either shifts the block or turns it; a turn kicks only when it turns.
constexpr bool moves_shift_or_turn()
{
    for (const command_info& c : game_commands) {
        const bool shifts = c.move.columns != 0 || c.move.rows != 0;
        const bool kicks = c.move.kick_columns != 0 || c.move.kick_rows != 0;
        if ((shifts && c.move.quarter_turns != 0) || (kicks && c.move.quarter_turns == 0) ||
            c.move.quarter_turns < -1 || c.move.quarter_turns > 1) {
            return false;
        }
    }
    return true;
}

static_assert(characters_differ(), "two commands share a character");
static_assert(logged_commands_have_characters(), "a command of the move log needs a character");
static_assert(moves_shift_or_turn(), "a command shifts the block or turns it a quarter, not both");

} // namespace command_list_checks
