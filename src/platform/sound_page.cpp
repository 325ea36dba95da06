// The sound on the desktop: the device opens with the window, and no page listens.
#include "platform/sound_device.h"

void start_sound()
{
    open_sound_device();
}

void tell_page_sound() {}
