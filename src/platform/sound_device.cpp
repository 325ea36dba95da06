// The sound's commands, on whichever device plays it (sound_output.cpp: SDL's audio device;
// sound_output_browser.cpp: the page's Web Audio).
#include "platform/sound_device.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// Atomic because SDL's audio thread adds to it while another thread may read it.
std::atomic<int64_t> samples_heard{0}; // samples played that were not silence

void say_volume(const char* text)
{
    std::puts(text);
    std::fflush(stdout);
    tell_page_sound();
}

} // namespace

void mix_device_block(int16_t* samples, int32_t count)
{
    mix_sound(samples, count);
    // Counted once the mixer has filled the block: samples 0, 5, -3, 0 add 2. Relaxed order is
    // enough, since the counter guards no other data.
    samples_heard.fetch_add(std::count_if(samples, samples + count, [](int16_t s) { return s != 0; }),
                            std::memory_order_relaxed);
}

int64_t sound_samples_heard()
{
    return samples_heard.load(std::memory_order_relaxed);
}

void play_command_sound(const sound_reading& before)
{
    if (sound_device_open() != 0) {
        // The second reading is taken here, so the call must come after the command has run and
        // before another changes the rules.
        start_cues(cues_of_command(before, read_sound_reading()));
    }
}

void play_sound_cues(const sound_cues& cues)
{
    if (sound_device_open() != 0) {
        start_cues(cues);
    }
}

void toggle_mute()
{
    sound_muted = !sound_muted;
    apply_sound_volume();
    char text[48];
    // The muted text has no %d, and snprintf ignores the surplus argument.
    std::snprintf(text, sizeof text, sound_muted ? "Sound muted." : "Sound on, volume %d.", sound_volume);
    say_volume(text);
}

namespace {

void change_volume(int32_t by)
{
    // At either limit a further step leaves the volume there, yet still unmutes and reports it.
    sound_volume = std::clamp(sound_volume + by, 0, full_sound_volume);
    sound_muted = 0; // a change of volume is to be heard
    apply_sound_volume();
    char text[32];
    std::snprintf(text, sizeof text, "Volume %d.", sound_volume);
    say_volume(text);
}

} // namespace

void turn_volume_down()
{
    change_volume(-volume_step);
}

void turn_volume_up()
{
    change_volume(volume_step);
}

void set_sound(int32_t volume, int32_t muted)
{
    sound_volume = std::clamp(volume, 0, full_sound_volume);
    sound_muted = muted != 0 ? 1 : 0;
    // No say_volume here, so the page is not called back about its own change.
    apply_sound_volume();
}
