// The keyboard: SDL keycodes become command characters and their operations.
#pragma once

#include <cstdint>

// One key-down (repeat 0, not Esc) with its SDL keycode; keys outside the table do nothing.
void handle_command_key(int32_t key);
