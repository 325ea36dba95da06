// The player's keys file, $XDG_CONFIG_HOME/morvat-quob/keys.conf (~/.config/morvat-quob/
// keys.conf when XDG_CONFIG_HOME is unset): read at start-up, before anything else, to give
// commands keys and pad buttons of the player's own (the format is in keys_text.h).
#pragma once

#include "controls/keys.h"

#include <cstdint>
#include <string>

// Where the keys file is, from XDG_CONFIG_HOME, or HOME when that is unset or not absolute;
// "" when neither gives a place.
std::string keys_file_path();

// The table a keys file gives, with the message to report ("" when there is none): a missing
// file gives the default table and no message; a file that is bad, unreadable, no regular file
// or larger than 64 KiB gives the default table entire and a message naming the file (and the
// line). Never waits: a FIFO is no regular file.
struct keys_file_reading {
    key_table table;
    std::string message;
};
keys_file_reading read_keys_file(const std::string& path);

// Puts the keys file's table in effect. Its message goes to stderr and, when
// `report_on_stdout` is 1, to stdout too, with the game's other messages.
void use_keys_file(int32_t report_on_stdout);
