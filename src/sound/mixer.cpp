// The mixer: cues queued by the game's thread, effects mixed by the audio device's. The two
// meet only in a ring of cues and in the gain, both atomics: the game never waits for the
// device, and the device never for the game.
#include "sound/sound.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

int32_t sound_volume = default_sound_volume;
int32_t sound_muted = 0;

namespace {

// The gain of the mix, out of gain_unit: the volume squared, so that each step down sounds
// like the same step quieter. 0 when muted.
constexpr int32_t gain_unit = 1 << 15;
std::atomic<int32_t> mix_gain{default_sound_volume * default_sound_volume * gain_unit / 10000};

// The ring of cues: the game writes at `queue_end`, the mixer reads from `queue_start`.
constexpr uint32_t queue_size = 64;
sound_cue queued[queue_size];
std::atomic<uint32_t> queue_start{0};
std::atomic<uint32_t> queue_end{0};

// What is playing (only the mixer's thread touches these).
struct voice {
    const int16_t* samples;
    int32_t length;
    int32_t at; // the next sample to play
};
constexpr int32_t max_voices = 16;
voice voices[max_voices];
int32_t voices_playing;

// A new effect takes a free voice, else the one nearest its end.
void start_voice(sound_cue cue)
{
    const effect_samples effect = samples_of(cue);
    if (effect.length == 0) {
        return;
    }
    int32_t chosen = voices_playing;
    if (voices_playing == max_voices) {
        chosen = 0;
        for (int32_t v = 1; v < max_voices; v++) {
            if (voices[v].length - voices[v].at < voices[chosen].length - voices[chosen].at) {
                chosen = v;
            }
        }
    } else {
        voices_playing++;
    }
    voices[chosen] = {effect.samples, effect.length, 0};
}

void take_queued_cues(bool heard)
{
    const uint32_t end = queue_end.load(std::memory_order_acquire);
    for (uint32_t i = queue_start.load(std::memory_order_relaxed); i != end; i++) {
        if (heard) {
            start_voice(queued[i % queue_size]);
        }
    }
    queue_start.store(end, std::memory_order_release);
}

void add_voice(voice* v, int32_t* sum, int32_t count)
{
    const int32_t n = std::min(count, v->length - v->at);
    const int16_t* from = v->samples + v->at;
    for (int32_t i = 0; i < n; i++) {
        sum[i] += from[i];
    }
    v->at += n;
}

// Ended voices leave their place to the last one.
void drop_ended_voices()
{
    for (int32_t v = voices_playing - 1; v >= 0; v--) {
        if (voices[v].at == voices[v].length) {
            voices[v] = voices[--voices_playing];
        }
    }
}

} // namespace

bool read_volume_value(const char* text, int32_t* volume)
{
    if (text[0] < '0' || text[0] > '9' || std::strlen(text) > 3) {
        return false;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value > full_sound_volume) {
        return false;
    }
    *volume = static_cast<int32_t>(value);
    return true;
}

void apply_sound_volume()
{
    const int32_t volume = std::clamp(sound_volume, 0, full_sound_volume);
    mix_gain.store(sound_muted ? 0 : volume * volume * gain_unit / (full_sound_volume * full_sound_volume),
                   std::memory_order_release);
}

void start_cues(const sound_cues& cues)
{
    uint32_t end = queue_end.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < cues.count; i++) {
        if (end - queue_start.load(std::memory_order_acquire) == queue_size) {
            break; // the mixer has not come for the last 64: these are lost
        }
        queued[end % queue_size] = cues.cue[i];
        end++;
    }
    queue_end.store(end, std::memory_order_release);
}

int32_t mix_sound(int16_t* out, int32_t count)
{
    const int32_t gain = mix_gain.load(std::memory_order_acquire);
    take_queued_cues(gain != 0);
    if (gain == 0) {
        voices_playing = 0;
        std::fill(out, out + count, int16_t{0});
        return 0;
    }
    constexpr int32_t block = 256;
    int32_t sum[block];
    for (int32_t done = 0; done < count; done += block) {
        const int32_t n = std::min(block, count - done);
        std::fill(sum, sum + n, 0);
        for (int32_t v = 0; v < voices_playing; v++) {
            add_voice(&voices[v], sum, n);
        }
        for (int32_t i = 0; i < n; i++) {
            const int32_t sample = static_cast<int32_t>((int64_t{sum[i]} * gain) / gain_unit);
            out[done + i] = static_cast<int16_t>(std::clamp(sample, -32767, 32767));
        }
        drop_ended_voices();
    }
    return voices_playing;
}

int32_t sound_samples_left()
{
    int32_t left = 0;
    for (int32_t v = 0; v < voices_playing; v++) {
        left = std::max(left, voices[v].length - voices[v].at);
    }
    return left;
}

void stop_all_sound()
{
    take_queued_cues(false);
    voices_playing = 0;
}
