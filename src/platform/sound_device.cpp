// SDL's audio device and the sound's commands.
#include "platform/sound_device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

SDL_AudioDeviceID sound_device; // 0 while there is none

// A block of 512 samples (about 11 ms): mute and volume are heard that soon.
constexpr Uint16 device_block_samples = 512;

std::atomic<int64_t> samples_heard{0}; // samples played that were not silence

// On SDL's audio thread: the mixer alone, which never waits for the game.
void fill_device_block(void*, Uint8* stream, int length)
{
    int16_t* samples = reinterpret_cast<int16_t*>(stream);
    const int32_t count = length / static_cast<int>(sizeof(int16_t));
    mix_sound(samples, count);
    samples_heard.fetch_add(std::count_if(samples, samples + count, [](int16_t s) { return s != 0; }),
                            std::memory_order_relaxed);
}

int32_t no_sound(const char* what)
{
    std::fprintf(stderr, "No sound: %s (SDL_Error: %s); playing on without it.\n", what, SDL_GetError());
    return 0;
}

// While SDL looks for a device: the sound libraries under it (ALSA's) print their own lines on
// stderr when there is none, and the player is told once, in our words.
struct stderr_silenced {
    int kept = -1;
    stderr_silenced()
    {
        std::fflush(stderr);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere >= 0) {
            kept = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
            dup2(nowhere, STDERR_FILENO);
            close(nowhere);
        }
    }
    ~stderr_silenced()
    {
        if (kept >= 0) {
            dup2(kept, STDERR_FILENO);
            close(kept);
        }
    }
    stderr_silenced(const stderr_silenced&) = delete;
    stderr_silenced& operator=(const stderr_silenced&) = delete;
};

// Starts SDL's audio and opens the device; SDL_GetError says why not.
SDL_AudioDeviceID open_device()
{
    const stderr_silenced quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return 0;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = sound_sample_rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = device_block_samples;
    wanted.callback = fill_device_block;
    // No changes allowed: SDL converts our samples to whatever the device takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetError("%s", why.c_str());
    }
    return device;
}

void say_volume(const char* text)
{
    std::puts(text);
    std::fflush(stdout);
    tell_page_sound();
}

} // namespace

int32_t open_sound_device()
{
    if (sound_device != 0) {
        return 1;
    }
    make_sound_effects();
    apply_sound_volume();
    sound_device = open_device();
    if (sound_device == 0) {
        return no_sound("no audio device could be opened");
    }
    SDL_PauseAudioDevice(sound_device, 0);
    return 1;
}

void close_sound_device()
{
    if (sound_device != 0) {
        SDL_CloseAudioDevice(sound_device);
        sound_device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int32_t sound_device_open()
{
    return sound_device != 0 ? 1 : 0;
}

int64_t sound_samples_heard()
{
    return samples_heard.load(std::memory_order_relaxed);
}

void play_command_sound(const sound_reading& before)
{
    if (sound_device != 0) {
        start_cues(cues_of_command(before, read_sound_reading()));
    }
}

void play_sound_cues(const sound_cues& cues)
{
    if (sound_device != 0) {
        start_cues(cues);
    }
}

void toggle_mute()
{
    sound_muted = !sound_muted;
    apply_sound_volume();
    char text[48];
    std::snprintf(text, sizeof text, sound_muted ? "Sound muted." : "Sound on, volume %d.", sound_volume);
    say_volume(text);
}

namespace {

void change_volume(int32_t by)
{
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
    apply_sound_volume();
}
