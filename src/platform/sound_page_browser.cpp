// The sound in a page: a browser lets a page play only after the player's first key, tap or
// click, so the device opens then (web/sound.js calls morvat_start_sound), and the page's mute
// button and volume slider follow the keys' changes (Module.onSound).
#include "platform/sound_device.h"

#include <emscripten.h>

namespace {

EM_JS(void, tell_page_sound_now, (int volume, int muted), {
    if (Module.onSound) {
        Module.onSound(volume, !!muted);
    }
});

} // namespace

void start_sound() {}

void tell_page_sound()
{
    tell_page_sound_now(sound_volume, sound_muted);
}

// The player's first key, tap or click: the device opens, inside that event.
extern "C" EMSCRIPTEN_KEEPALIVE int morvat_start_sound()
{
    return open_sound_device();
}

// The page's controls: the volume (0 to 100) and mute, kept in its settings.
extern "C" EMSCRIPTEN_KEEPALIVE void morvat_set_sound(int volume, int muted)
{
    set_sound(volume, muted);
}

// The samples played that were not silence (the page's tests hear the game through it).
extern "C" EMSCRIPTEN_KEEPALIVE double morvat_sound_heard()
{
    return static_cast<double>(sound_samples_heard());
}
