// The effects as made, and the mixer: short and quiet, no effect louder than the clear of four
// rows, combos rising in pitch, the volume and mute at once, and the queue between threads.
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Gives the largest magnitude in the effect, or 0 for one with no samples. Each sample is widened
// before `abs`, since -32768 has a magnitude that an int16_t cannot hold.
int32_t peak_of(effect_samples e)
{
    int32_t peak = 0;
    for (int32_t i = 0; i < e.length; i++) {
        peak = std::max(peak, std::abs(static_cast<int32_t>(e.samples[i])));
    }
    return peak;
}

// Crossings of zero upwards a second: the pitch of a plain tone.
int32_t pitch_of(effect_samples e)
{
    int32_t crossings = 0;
    for (int32_t i = 1; i < e.length; i++) {
        // Strictly below zero, then at or above it: a wave that rests on zero counts once, so -5,
        // 0, 0, 5 is one crossing.
        crossings += e.samples[i - 1] < 0 && e.samples[i] >= 0 ? 1 : 0;
    }
    // The length is the divisor, so the effect must not be empty. 220 crossings in 24000 samples
    // at 48000 a second give 440. The product is taken in 64 bits because long, high tones could
    // pass the int32_t range.
    return static_cast<int32_t>(int64_t{crossings} * sound_sample_rate / e.length);
}

// One cue for each step of the two effects that have steps, and step 0 alone for the others. It
// relies on the effects being numbered from 0 without gaps.
std::vector<sound_cue> every_cue()
{
    std::vector<sound_cue> cues;
    for (int32_t e = 0; e < sound_effect_count; e++) {
        const auto effect = static_cast<sound_effect>(e);
        const int32_t steps = effect == sound_effect::combo_step ? combo_steps
                              : effect == sound_effect::slot     ? slot_steps
                                                                 : 1;
        for (int32_t step = 0; step < steps; step++) {
            cues.push_back({effect, static_cast<uint8_t>(step)});
        }
    }
    return cues;
}

// Nothing checks the list against the room in `cue`, so callers keep it short.
sound_cues cues_of_list(std::initializer_list<sound_cue> list)
{
    sound_cues cues;
    for (const sound_cue& c : list) {
        cues.cue[cues.count++] = c;
    }
    return cues;
}

// The mixer's state is global, so each test starts with nothing playing and at full volume, where
// samples come out unscaled and can be compared directly.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override
    {
        make_sound_effects();
        stop_all_sound();
        set_volume(full_sound_volume, 0);
    }
    void TearDown() override { set_volume(default_sound_volume, 0); }

    static void set_volume(int32_t volume, int32_t muted)
    {
        sound_volume = volume;
        sound_muted = muted;
        apply_sound_volume();
    }

    static std::vector<int16_t> mix(int32_t count)
    {
        // Filled with a value that is not zero, so a sample the mixer fails to write cannot pass
        // for silence.
        std::vector<int16_t> out(static_cast<size_t>(count), 1234);
        mix_sound(out.data(), count);
        return out;
    }
};

TEST_F(Mixer, EveryEffectIsShortQuietAndEndsWithoutAClickAndNoneIsLouderThanFourRows)
{
    const int32_t loudest = peak_of(samples_of({sound_effect::clear_4, 0}));
    EXPECT_GT(loudest, 32767 / 4) << "four rows are heard";
    EXPECT_LT(loudest, 32767 * 3 / 4) << "and leave room for what plays with them";
    for (const sound_cue& cue : every_cue()) {
        SCOPED_TRACE(testing::Message() << "effect " << static_cast<int>(cue.effect) << " step " << int(cue.step));
        const effect_samples e = samples_of(cue);
        // An assertion that ends the test, because the first and last samples are indexed below.
        ASSERT_GT(e.length, sound_sample_rate / 100);
        EXPECT_LE(e.length, sound_sample_rate) << "no effect lasts a second";
        EXPECT_LE(peak_of(e), loudest);
        // A jump from or to a larger value would be heard as a click.
        EXPECT_LE(std::abs(e.samples[0]), 64) << "starts from silence";
        EXPECT_LE(std::abs(e.samples[e.length - 1]), 64) << "dies away";
    }
    // The commands a game has thousands of are the quietest.
    for (const sound_effect common : {sound_effect::move, sound_effect::turn, sound_effect::move_up}) {
        EXPECT_LT(peak_of(samples_of({common, 0})), loudest / 2) << static_cast<int>(common);
    }
}

TEST_F(Mixer, CombosRiseInPitchStepByStepAndEachSlotHasItsOwnNote)
{
    for (int32_t step = 1; step < combo_steps; step++) {
        EXPECT_GT(pitch_of(samples_of({sound_effect::combo_step, static_cast<uint8_t>(step)})),
                  pitch_of(samples_of({sound_effect::combo_step, static_cast<uint8_t>(step - 1)})))
            << step;
    }
    EXPECT_NE(pitch_of(samples_of({sound_effect::slot, 0})), pitch_of(samples_of({sound_effect::slot, 9})));
}

TEST_F(Mixer, AtFullVolumeTheEffectIsItselfAndQuieterVolumesScaleItDown)
{
    const effect_samples lock = samples_of({sound_effect::lock, 0});
    start_cues(cues_of_list({{sound_effect::lock, 0}}));
    // The 100 samples past the end show that the effect stops and leaves silence, with nothing
    // left to play.
    const std::vector<int16_t> full = mix(lock.length + 100);
    EXPECT_TRUE(std::equal(lock.samples, lock.samples + lock.length, full.begin()));
    EXPECT_TRUE(std::all_of(full.begin() + lock.length, full.end(), [](int16_t s) { return s == 0; }));
    EXPECT_EQ(sound_samples_left(), 0);

    set_volume(50, 0);
    start_cues(cues_of_list({{sound_effect::lock, 0}}));
    const std::vector<int16_t> half = mix(lock.length);
    for (int32_t i = 0; i < lock.length; i += 97) {
        // Half volume is 0.5 * 0.5 = a quarter. A sample of 1003 gives 250.75, so either rounding
        // is within the 1 allowed.
        EXPECT_NEAR(half[i], lock.samples[i] / 4, 1) << i; // volume squared
    }
}

TEST_F(Mixer, MuteAndVolumeZeroAreSilenceAtOnceAndDropWhatPlayed)
{
    start_cues(cues_of_list({{sound_effect::perfect_clear, 0}}));
    mix(1000);
    EXPECT_GT(sound_samples_left(), 0);
    // Muted at a volume that would be heard, then unmuted at volume zero: each must silence the
    // mixer by itself.
    for (const auto& [volume, muted] : {std::pair{60, 1}, std::pair{0, 0}}) {
        set_volume(volume, muted);
        start_cues(cues_of_list({{sound_effect::clear_4, 0}}));
        const std::vector<int16_t> quiet = mix(2000);
        EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](int16_t s) { return s == 0; }));
        EXPECT_EQ(sound_samples_left(), 0) << "nothing left to come back when the sound is on again";
    }
    set_volume(60, 0);
    const std::vector<int16_t> after = mix(2000);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(Mixer, TheLoudestLockOfAllDoesNotClip)
{
    start_cues(cues_of_list({{sound_effect::clear_4, 0},
                             {sound_effect::combo_step, combo_steps - 1},
                             {sound_effect::back_to_back_bonus, 0},
                             {sound_effect::perfect_clear, 0}}));
    // A whole second covers all four from start to end, as no effect is longer.
    const std::vector<int16_t> out = mix(sound_sample_rate);
    const int32_t peak = *std::max_element(
        out.begin(), out.end(), [](int16_t a, int16_t b) { return std::abs(int32_t{a}) < std::abs(int32_t{b}); });
    EXPECT_LT(std::abs(peak), 32767);
}

// Sixteen effects play at once; a seventeenth takes the place of the one nearest its end. The
// queue holds 64 cues until the mixer comes; those beyond are lost, never waited for.
TEST_F(Mixer, AFullMixerAndAFullQueueLoseCuesAndNeverWait)
{
    // Each start is 10 samples after the one before, so the first is the nearest its end and the
    // sixteenth has the most left.
    for (int32_t i = 0; i < 16; i++) {
        start_cues(cues_of_list({{sound_effect::perfect_clear, 0}}));
        mix(10);
    }
    start_cues(cues_of_list({{sound_effect::move, 0}}));
    mix(10);
    // The sixteenth has played 10 samples in the loop and 10 since. Had it been the one replaced,
    // the fifteenth would leave the length less 30.
    EXPECT_EQ(sound_samples_left(), samples_of({sound_effect::perfect_clear, 0}).length - 20) << "the newest stays";

    stop_all_sound();
    // No mixing between the starts, so the queue fills and 36 of the 100 cues are lost.
    for (int32_t i = 0; i < 100; i++) {
        start_cues(cues_of_list({{sound_effect::move, 0}}));
    }
    std::vector<int16_t> out(10);
    EXPECT_EQ(mix_sound(out.data(), 10), 16) << "64 queued, 16 voices";
}

TEST(Volume, TheOptionTakesAWholeNumberFrom0To100)
{
    struct volume_case {
        const char* text;
        bool read;
        int32_t volume;
    };
    // A leading zero does not mean octal: "070" is 70, not 56.
    const volume_case cases[] = {{"0", true, 0},    {"100", true, 100}, {"7", true, 7},   {"070", true, 70},
                                 {"101", false, 0}, {"", false, 0},     {"-1", false, 0}, {"5x", false, 0},
                                 {" 5", false, 0},  {"1000", false, 0}, {"+5", false, 0}};
    for (const volume_case& c : cases) {
        // Out of range, so an accepted text that leaves the volume unwritten fails the comparison.
        int32_t volume = -1;
        EXPECT_EQ(read_volume_value(c.text, &volume), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(volume, c.volume) << c.text;
        }
    }
}

TEST(SoundTime, FramesAndSamplesStayInStepAtAnyRate)
{
    EXPECT_EQ(frame_start_sample(60, 60), sound_sample_rate);
    EXPECT_EQ(frame_start_sample(1, 60), 800);
    // Adding up a rounded 6857 samples a frame would fall 1000 short here; the start must come
    // from the whole frame count.
    EXPECT_EQ(frame_start_sample(7 * 1000, 7), 1000LL * sound_sample_rate);
    EXPECT_EQ(frame_start_sample(1, 7), 6857);
    // Both the product and the result are beyond 32 bits.
    EXPECT_EQ(frame_start_sample(2'000'000'000, 1000), 96'000'000'000LL);
}

} // namespace
