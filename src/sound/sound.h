// The game's sound, without SDL: which effect each command makes, the effects themselves
// (made by our own code at start-up), and the mixer that plays them. The platform hands the
// mixer to SDL's audio device; morvat-replay mixes the same effects into a WAV or a video with
// no device at all. The rules never call any of it: what a command sounds like is read off
// what it changed in the rules (cues_of_command).
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- what a command sounds like

// Every effect, quietest and most common first: when only one of several can be heard (the
// viewer playing many bytes a frame), the one further down the list wins.
enum class sound_effect : uint8_t {
    move,               // a move left, right or down
    move_up,            // a move up
    blocked,            // a move or a turn that could not be made; a load from an empty slot
    turn,               // a turn in place
    t_kick,             // a T block's turn that kicked it aside and down
    hold,               // hold
    slot,               // a save slot selected (step: the slot)
    saved,              // the game saved into the slot
    loaded,             // the slot loaded
    loop_begin,         // the marker '['
    loop_end,           // the marker ']'
    lock,               // a lock that cleared nothing
    clear_1,            // a lock that cleared one row
    clear_2,            // two rows
    clear_3,            // three rows
    clear_4,            // four rows
    combo_step,         // the second and later locks in a row that clear (step: how far the combo is)
    back_to_back_bonus, // a bonus clear after a bonus clear
    perfect_clear,      // a clear that leaves the playfield empty
};
constexpr int32_t sound_effect_count = static_cast<int32_t>(sound_effect::perfect_clear) + 1;

// Steps of the effects that have them: the combo's pitch rises with it up to the last step, and
// each slot has its own note.
constexpr int32_t combo_steps = 12;
constexpr int32_t slot_steps = 10;

struct sound_cue {
    sound_effect effect = sound_effect::move;
    uint8_t step = 0; // 0 for the effects without steps

    bool operator==(const sound_cue&) const = default;
};

// What one command sounds like: up to four effects at once (a clear of four rows that is a
// back-to-back combo and a perfect clear has them all).
struct sound_cues {
    sound_cue cue[4];
    int32_t count = 0;
};

// What of the rules a command's sound depends on, read before and after the command.
struct sound_reading {
    char command;               // move_id: the command carried out (after), or the one before it
    int32_t x, y;               // where the block in play stands
    int32_t cells;              // its cells, a bit each, so that a turn in place shows
    int32_t move_count;         // the commands recorded: one more for each that took effect
    int32_t blocks_locked;      // counts every lock
    int32_t lines_cleared;      // rows of the latest lock
    int32_t combo;              // locks in a row that cleared
    int32_t back_to_back;       // bonus clears in a row
    int32_t save_index;         // the slot selected
    int32_t slot_saved;         // 1 when the selected slot holds a game
    int32_t playfield_is_empty; // 1 when no cell of the playfield is taken
};

// The rules as they are now.
sound_reading read_sound_reading();

// The effects of the command that took the rules from `before` to `after` (after.command is
// the command). A pure function of the two readings: the same log always sounds the same.
sound_cues cues_of_command(const sound_reading& before, const sound_reading& after);

// The effect of the cues heard when only one can be: the last of the list above (of cues
// that hold at least one).
sound_cue loudest_cue(const sound_cues& cues);

// ---------------------------------------------------------------- the effects

constexpr int32_t sound_sample_rate = 48000; // samples a second, one channel, 16 bits

struct effect_samples {
    const int16_t* samples;
    int32_t length;
};

// Makes every effect (once; later calls do nothing). About 60 ms of work at start-up.
void make_sound_effects();
// The samples of a cue; make_sound_effects must have run.
effect_samples samples_of(sound_cue cue);

// ---------------------------------------------------------------- the mixer

// The volume the player hears: 0 to 100, and muted or not. Mute takes effect at once; the
// volume steps of the keys are volume_step.
constexpr int32_t default_sound_volume = 50;
constexpr int32_t full_sound_volume = 100;
constexpr int32_t volume_step = 10;

extern int32_t sound_volume; // 0 .. 100
extern int32_t sound_muted;  // 1: nothing is heard

// Reads "-volume=N"'s N: a whole number from 0 to 100. False for anything else.
bool read_volume_value(const char* text, int32_t* volume);

// Hands sound_volume and sound_muted to the mixer (which may run on the audio device's own
// thread): from its next block of samples on it plays at that volume, or silence.
void apply_sound_volume();

// Queues the cues to start at the beginning of the mixer's next block. Safe from one thread
// while another mixes: no lock, nothing that waits. Cues beyond what the queue holds are lost.
void start_cues(const sound_cues& cues);

// Mixes the next `count` samples of everything playing into `out`. While muted: silence, and
// what was playing or queued is dropped. Returns the number of effects still playing.
int32_t mix_sound(int16_t* out, int32_t count);

// How many samples the effects playing now have left (on the mixer's thread).
int32_t sound_samples_left();

// Forgets every effect playing or queued, while no device mixes (for tools and tests).
void stop_all_sound();

// ---------------------------------------------------------------- time

// The first sample of frame `frame` at `fps` frames a second: frames and samples stay in step
// at any rate, with no error that adds up.
constexpr int64_t frame_start_sample(int64_t frame, int32_t frames_a_second)
{
    return frame * sound_sample_rate / frames_a_second;
}
