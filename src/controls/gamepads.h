// Gamepads through SDL's game controller support: a pad plugged in before the start or while
// the game runs is opened as SDL reports it, and closed when it is pulled out.
#pragma once

#include <cstdint>

// Starts SDL's game controller support (after open_window); a failure is reported and the game
// goes on with the keyboard.
void start_gamepads();
// For the loops' event pumps: opens the pad that `event` reports plugged in, or closes the one
// it reports pulled out, saying so. Returns 1 when `event` was one of those, else 0.
int32_t handle_pad_plugging();
