// The keys file's text, read into a table and written from one. Plain functions on text: no
// file, no window, no SDL start-up, so the desktop (keys_file.h) and a page (with the text it
// keeps) read and write the very same format.
//
//   # from a # to the end of the line is a comment; blank lines are fine
//   left = J, K, pad:dpleft
//   slot-0 = "#"
//
// One line a command: its name, "=", its keys and pad buttons separated by commas. Key names
// are SDL's (SDL_GetKeyFromName: "Left", "J", "Keypad 4", "Space", "["), any case; pad buttons
// are "pad:" and SDL's controller button name ("pad:a", "pad:dpleft"). A name holding a comma,
// a # or a double quote is written in double quotes, a double quote in it doubled.
//
// A command listed replaces all its default keys and pad buttons ("save =" leaves it none);
// commands not listed keep theirs. A bad text changes nothing: the table is the default entire.
#pragma once

#include "controls/keys.h"

#include <cstdint>
#include <string>
#include <string_view>

struct keys_reading {
    int32_t line;        // 0 when the text is good, else the line of its first problem
    std::string problem; // what is wrong on that line, e.g. unknown key "Jj"
    key_table table;     // the defaults with the text's lines; the defaults entire when bad
};

// Reads a keys file's text. The bad texts: a line that is not "command = keys", an unknown
// command, a command listed twice, an unknown key or pad button, a key or button that the
// table would give to two commands (defaults kept included).
keys_reading read_keys_text(std::string_view text);

// The game's own table: every command's keys of the list of commands (input/commands.h), read
// as a keys file's lines, one a command in the list's order (line 0 when they read cleanly).
// The coach's commands have their keys only while the coach is on.
keys_reading read_default_keys();

// Whether the table's text and the page's list name the command: every command does, but the
// coach's with the coach off, unless the table gives them a key.
bool command_shown(const key_table& table, int32_t command);

// The table as a keys file: a few lines of comment, then every command shown in order with all
// its keys and pad buttons, so that reading the text back gives the same table.
std::string keys_text(const key_table& table);

// A key's or pad button's name as the file writes it: "Left", "Keypad 4", "pad:dpleft".
std::string key_name(key_kind kind, int32_t code);
// The key or pad button a name gives (the inverse of key_name); false when it names none.
bool key_named(const std::string& name, key_kind* kind, int32_t* code);
