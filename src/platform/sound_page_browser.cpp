// The sound in a page: the device opens at the player's first key, tap or click (the page's
// morvat_start_sound), and the page's mute button and volume slider follow the keys' changes.
#include "common/page_edge.h"
#include "platform/sound_device.h"

void start_sound() {}

void tell_page_sound()
{
    page_sound(sound_volume, sound_muted);
}
