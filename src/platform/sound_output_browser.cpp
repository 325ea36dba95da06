// The game's sound in a web page: the page's Web Audio (web/sound.js) plays the game's own mixer,
// asking it for each block of samples as it needs them (morvat_mix_sound), so the page links
// none of SDL's audio. The device "opens" at the player's first key, tap or click, when the page
// has made its audio context inside that event.
#include "platform/sound_device.h"

#include <algorithm>

namespace {

bool page_audio_open = false;

// The largest block the page asks for at once (its ScriptProcessorNode's is 2048).
constexpr int32_t page_block_capacity = 8192;
int16_t page_block[page_block_capacity];

} // namespace

int32_t open_sound_device()
{
    if (!page_audio_open) {
        make_sound_effects();
        apply_sound_volume();
        page_audio_open = true;
    }
    return 1;
}

void close_sound_device()
{
    page_audio_open = false;
}

int32_t sound_device_open()
{
    return page_audio_open ? 1 : 0;
}

const int16_t* mix_page_sound(int32_t count)
{
    mix_device_block(page_block, std::clamp(count, 0, page_block_capacity));
    return page_block;
}
