// Gamepads: opened when plugged in, closed when pulled out; their buttons come to the loops as
// controller button events, one event a press, like keys.
#include "controls/gamepads.h"
#include "platform/platform.h"

#include <cstdio>

namespace {

const char* pad_name(SDL_GameController* pad)
{
    const char* name = SDL_GameControllerName(pad);
    return name != nullptr ? name : "(no name)";
}

} // namespace

void start_gamepads()
{
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::printf("Gamepads are not available! SDL_Error: %s\n", SDL_GetError());
    }
}

int32_t handle_pad_plugging()
{
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
            std::printf("Gamepad connected: %s\n", pad_name(pad));
        } else {
            std::printf("Gamepad could not be opened! SDL_Error: %s\n", SDL_GetError());
        }
        return 1;
    }
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which)) {
            std::printf("Gamepad disconnected: %s\n", pad_name(pad));
            SDL_GameControllerClose(pad);
        }
        return 1;
    }
    return 0;
}
