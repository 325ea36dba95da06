// The effects, made by our own code from a table of tones. Everything is whole-number
// arithmetic (the sine too), so that the same effect is the same samples on every machine and
// in every browser, and a log's WAV the same bytes.
#include "sound/sound.h"

#include <algorithm>
#include <vector>

namespace {

enum class wave : uint8_t {
    sine,     // round and soft: most effects
    triangle, // a little brighter, for the lock's knock
};

// One tone of an effect: a glide from from_hz to to_hz, from start_ms on for length_ms, rising
// for attack_ms and then dying away (as a square of the time left, so it ends without a click).
struct tone {
    wave shape;
    int32_t from_hz;
    int32_t to_hz;
    int32_t start_ms;
    int32_t length_ms;
    int32_t attack_ms;
    int32_t level; // the peak, in thousandths of full scale
};

constexpr int32_t max_tones = 6;

struct effect_design {
    sound_effect effect;
    int32_t count;
    tone tones[max_tones];
};

constexpr wave sine = wave::sine;
constexpr wave triangle = wave::triangle;

// The notes: C major's pentatonic scale, which sounds well in any order and at any step.
constexpr int32_t C4 = 262, C5 = 523, D5 = 587, E5 = 659, G5 = 784, A5 = 880, B5 = 988, C6 = 1047, D6 = 1175, E6 = 1319,
                  G6 = 1568, C7 = 2093;

// The knock under every lock: low, short, felt more than heard.
constexpr tone knock = {sine, 165, 110, 0, 70, 2, 200};

// Short and quiet for the commands a game has thousands of; the clears ring longer, the four
// rows' clear the loudest of all (the unit tests hold every effect to that).
constexpr effect_design designs[] = {
    {sound_effect::move, 1, {{sine, G5, 740, 0, 30, 2, 110}}},
    {sound_effect::move_up, 1, {{sine, E5, A5, 0, 40, 3, 100}}},
    {sound_effect::blocked, 1, {{sine, 196, 130, 0, 45, 2, 170}}},
    {sound_effect::turn, 2, {{sine, C6, D6, 0, 35, 2, 90}, {sine, C7, C7, 0, 20, 2, 25}}},
    {sound_effect::t_kick, 2, {{sine, A5, A5, 0, 25, 2, 100}, {sine, E6, E6, 25, 45, 2, 110}}},
    {sound_effect::hold, 2, {{sine, D5, C5, 0, 60, 3, 110}, {sine, D6, C6, 0, 50, 3, 40}}},
    {sound_effect::slot, 1, {{sine, C6, C6, 0, 40, 2, 80}}},
    {sound_effect::saved, 2, {{sine, E5, E5, 0, 45, 2, 120}, {sine, B5, B5, 50, 70, 2, 120}}},
    {sound_effect::loaded, 2, {{sine, B5, B5, 0, 45, 2, 120}, {sine, E5, E5, 50, 70, 2, 120}}},
    {sound_effect::loop_begin, 2, {{sine, 440, 440, 0, 90, 4, 90}, {sine, 660, 660, 0, 90, 4, 90}}},
    {sound_effect::loop_end, 2, {{sine, 660, 660, 0, 60, 4, 90}, {sine, 440, 440, 50, 80, 4, 90}}},
    {sound_effect::lock, 2, {knock, {triangle, 330, 330, 0, 25, 1, 60}}},
    {sound_effect::clear_1, 2, {knock, {sine, E5, E5, 0, 180, 4, 180}}},
    {sound_effect::clear_2, 3, {knock, {sine, E5, E5, 0, 160, 4, 170}, {sine, G5, G5, 50, 180, 4, 170}}},
    {sound_effect::clear_3,
     4,
     {knock, {sine, E5, E5, 0, 200, 4, 150}, {sine, G5, G5, 45, 200, 4, 150}, {sine, C6, C6, 90, 200, 4, 150}}},
    {sound_effect::clear_4,
     6,
     {knock,
      {sine, C5, C5, 0, 400, 6, 120},
      {sine, E5, E5, 0, 220, 4, 150},
      {sine, G5, G5, 45, 220, 4, 150},
      {sine, C6, C6, 90, 220, 4, 150},
      {sine, E6, E6, 135, 260, 4, 150}}},
    {sound_effect::combo_step, 2, {{sine, C5, C5, 0, 80, 3, 130}, {sine, C6, C6, 0, 60, 3, 40}}},
    {sound_effect::back_to_back_bonus, 2, {{sine, G6, G6, 0, 90, 3, 90}, {sine, C7, C7, 60, 150, 3, 90}}},
    {sound_effect::perfect_clear,
     6,
     {{sine, C4, C4, 0, 700, 10, 100},
      {sine, C5, C5, 0, 300, 4, 110},
      {sine, E5, E5, 60, 300, 4, 110},
      {sine, G5, G5, 120, 300, 4, 110},
      {sine, C6, C6, 180, 300, 4, 110},
      {sine, G6, G6, 240, 360, 4, 90}}},
};

// The pitch of each step, in thousandths: up the pentatonic scale from the design's notes.
constexpr int32_t step_pitch[combo_steps] = {1000, 1122, 1260, 1498, 1682, 2000, 2245, 2520, 2997, 3364, 4000, 4490};
static_assert(slot_steps <= combo_steps);

constexpr int32_t steps_of(sound_effect effect)
{
    return effect == sound_effect::combo_step ? combo_steps : effect == sound_effect::slot ? slot_steps : 1;
}

// ---------------------------------------------------------------- whole-number waves

constexpr int32_t unit = 32768; // 1.0

// sin(2 pi phase / 2^32) * unit: a parabola, and a second parabola that takes its error from
// 6% to under 0.1% (its overtones are some 55 dB down: a clean tone).
constexpr int32_t sine_of(uint32_t phase)
{
    const int32_t x = static_cast<int32_t>(phase) / 65536; // -pi .. pi as -unit .. unit
    const int32_t magnitude = x < 0 ? -x : x;
    const int32_t y = 4 * x - static_cast<int32_t>((int64_t{4} * x * magnitude) / unit);
    const int32_t y_magnitude = y < 0 ? -y : y;
    const int64_t bent = (int64_t{y} * y_magnitude) / unit - y;
    return y + static_cast<int32_t>(bent * 7373 / unit); // 0.225
}

constexpr int32_t triangle_of(uint32_t phase)
{
    const int32_t t = static_cast<int32_t>(phase >> 16); // 0 .. 65535 over the period
    return t < unit ? 2 * t - unit : 3 * unit - 2 * t;
}

constexpr int32_t wave_at(wave shape, uint32_t phase)
{
    return shape == wave::sine ? sine_of(phase) : triangle_of(phase);
}

// The phase step of one sample at `hz` (scaled by `pitch` thousandths).
constexpr int64_t phase_step(int32_t hz, int32_t pitch)
{
    return (int64_t{hz} * pitch * (int64_t{1} << 32)) / (int64_t{1000} * sound_sample_rate);
}

constexpr int32_t samples_in_ms(int32_t ms)
{
    return static_cast<int32_t>(int64_t{ms} * sound_sample_rate / 1000);
}

// The envelope at sample i of n, attack samples rising: 0 .. unit.
constexpr int32_t envelope_at(int32_t i, int32_t n, int32_t attack)
{
    if (i < attack) {
        return static_cast<int32_t>(int64_t{unit} * i / attack);
    }
    const int64_t left = (int64_t{n - i} * unit) / (n - attack);
    return static_cast<int32_t>(left * left / unit);
}

void add_tone(const tone& t, int32_t pitch, std::vector<int32_t>* sum)
{
    const int32_t start = samples_in_ms(t.start_ms);
    const int32_t n = samples_in_ms(t.length_ms);
    const int32_t attack = std::max(1, samples_in_ms(t.attack_ms));
    if (static_cast<int32_t>(sum->size()) < start + n) {
        sum->resize(static_cast<size_t>(start + n), 0);
    }
    const int64_t from = phase_step(t.from_hz, pitch);
    const int64_t to = phase_step(t.to_hz, pitch);
    uint32_t phase = 0;
    for (int32_t i = 0; i < n; i++) {
        const int64_t level = int64_t{envelope_at(i, n, attack)} * t.level / 1000;
        (*sum)[static_cast<size_t>(start + i)] += static_cast<int32_t>(level * wave_at(t.shape, phase) / unit);
        phase += static_cast<uint32_t>(from + (to - from) * i / n);
    }
}

// From thousandths of full scale (unit = 1.0) to 16-bit samples, clamped.
std::vector<int16_t> to_samples(const std::vector<int32_t>& sum)
{
    std::vector<int16_t> samples(sum.size());
    for (size_t i = 0; i < sum.size(); i++) {
        samples[i] = static_cast<int16_t>(std::clamp(sum[i] - sum[i] / unit, -32767, 32767)); // unit -> 32767
    }
    return samples;
}

std::vector<int16_t> made[sound_effect_count][combo_steps]; // [effect][step]
bool effects_made = false;

} // namespace

void make_sound_effects()
{
    if (effects_made) {
        return;
    }
    for (const effect_design& design : designs) {
        const int32_t index = static_cast<int32_t>(design.effect);
        for (int32_t step = 0; step < steps_of(design.effect); step++) {
            std::vector<int32_t> sum;
            for (int32_t t = 0; t < design.count; t++) {
                add_tone(design.tones[t], step_pitch[step], &sum);
            }
            made[index][step] = to_samples(sum);
        }
    }
    effects_made = true;
}

effect_samples samples_of(sound_cue cue)
{
    const int32_t index = static_cast<int32_t>(cue.effect);
    const int32_t step = std::min<int32_t>(cue.step, steps_of(cue.effect) - 1);
    const std::vector<int16_t>& samples = made[index][step];
    return {samples.data(), static_cast<int32_t>(samples.size())};
}
