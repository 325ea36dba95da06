// The game's sound on SDL's audio device (the desktop's; a page plays it through its own Web
// Audio, sound_output_browser.cpp).
#include "platform/sound_device.h"

#include <SDL.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

SDL_AudioDeviceID sound_device; // 0 while there is none

// A block of 512 samples (about 11 ms): mute and volume are heard that soon.
constexpr Uint16 device_block_samples = 512;

// On SDL's audio thread: the mixer alone, which never waits for the game.
void fill_device_block(void*, Uint8* stream, int length)
{
    mix_device_block(reinterpret_cast<int16_t*>(stream), length / static_cast<int>(sizeof(int16_t)));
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
