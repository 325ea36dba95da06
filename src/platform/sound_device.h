// The game's sound on a device: SDL's audio device on the desktop, whose blocks the mixer
// (sound/sound.h) fills on SDL's audio thread, or a page's Web Audio; the game only queues
// cues, so that no frame ever waits for it.
// Without a device (none there, a failing driver, SDL_AUDIODRIVER naming none) everything
// plays on silent after one line on stderr.
#pragma once

#include "sound/sound.h"

#include <cstdint>

// Asks for the sound where the program runs: on the desktop the device opens at once; a page
// opens it at the player's first key, tap or click (sound_page_browser.cpp).
void start_sound();
// Opens the device now (after open_window, SDL's video being started). 1 when it plays.
int32_t open_sound_device();
// Closes it, before close_window.
void close_sound_device();
// 1 while the device plays.
int32_t sound_device_open();
// The samples the device has played that were not silence, since it opened.
int64_t sound_samples_heard();
// The device's block: the mixer's next `count` samples, counted for sound_samples_heard (on the
// device's own thread, where it has one).
void mix_device_block(int16_t* samples, int32_t count);
// In a page only: the next `count` samples (at most 8192) for the page's audio, in a buffer of
// the program's that holds them until the next call.
const int16_t* mix_page_sound(int32_t count);

// The cues of the command just carried out, from the rules `before` it to the rules now.
void play_command_sound(const sound_reading& before);
// Cues chosen by the caller (the viewer's, while it plays).
void play_sound_cues(const sound_cues& cues);

// The keys' commands: each takes effect at once and says the new volume on stdout.
void toggle_mute();
void turn_volume_down();
void turn_volume_up();
// The volume and mute as a page's controls set them (no line on stdout: the page shows them).
void set_sound(int32_t volume, int32_t muted);

// Tells the page of a new volume or mute (nothing on the desktop), so that its controls follow.
void tell_page_sound();
