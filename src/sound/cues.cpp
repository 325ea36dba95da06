// Which effects a command makes, read off what it changed in the rules.
#include "game/game.h"
#include "sound/sound.h"

#include <algorithm>

namespace {

int32_t cells_of(const block& b)
{
    int32_t bits = 0;
    for (int32_t i = 0; i < block_cell_count; i++) {
        bits |= b.cells[i] != 0 ? 1 << i : 0;
    }
    return bits;
}

// From the bottom row up: a stack has cells low down, so this stops at once but after a
// perfect clear.
int32_t playfield_is_empty()
{
    for (int32_t i = grid_width * grid_height - 1; i >= 0; i--) {
        if (grid[i] != empty_color) {
            return 0;
        }
    }
    return 1;
}

// A move or turn that took effect is recorded; one that moved the block shows it even when the
// log could record no more. (An O turned in place moves nothing, and is recorded.)
bool took_effect(const sound_reading& before, const sound_reading& after)
{
    return before.x != after.x || before.y != after.y || before.cells != after.cells ||
           before.move_count != after.move_count;
}

void add(sound_cues* cues, sound_effect effect, int32_t step = 0)
{
    cues->cue[cues->count++] = {effect, static_cast<uint8_t>(step)};
}

// A lock: its knock, or the clear of its rows; then what the clear was besides.
void add_lock(const sound_reading& after, sound_cues* cues)
{
    constexpr sound_effect clears[] = {sound_effect::lock, sound_effect::clear_1, sound_effect::clear_2,
                                       sound_effect::clear_3, sound_effect::clear_4};
    const int32_t rows = std::clamp(after.lines_cleared, 0, 4);
    add(cues, clears[rows]);
    if (rows == 0) {
        return;
    }
    if (after.combo >= 2) {
        add(cues, sound_effect::combo_step, std::min(after.combo - 2, combo_steps - 1));
    }
    if (after.back_to_back >= 2) {
        add(cues, sound_effect::back_to_back_bonus);
    }
    if (after.playfield_is_empty) {
        add(cues, sound_effect::perfect_clear);
    }
}

void add_block_command(const sound_reading& before, const sound_reading& after, sound_cues* cues)
{
    const bool moved = took_effect(before, after);
    switch (after.command) {
    case 'S':
        if (after.blocks_locked != before.blocks_locked) {
            add_lock(after, cues);
        } else {
            add(cues, sound_effect::move);
        }
        break;
    case 'A':
    case 'D':
        add(cues, moved ? sound_effect::move : sound_effect::blocked);
        break;
    case 'W':
        add(cues, moved ? sound_effect::move_up : sound_effect::blocked);
        break;
    case 'X':
    case 'Z':
        if (!moved) {
            add(cues, sound_effect::blocked);
        } else {
            // A turn in place keeps the block's corner; the T's kick moves it aside and down.
            add(cues, before.x == after.x && before.y == after.y ? sound_effect::turn : sound_effect::t_kick);
        }
        break;
    default:
        break;
    }
}

} // namespace

sound_reading read_sound_reading()
{
    return {
        move_id,
        main_block.x,
        main_block.y,
        cells_of(main_block),
        move_count,
        blocks_locked,
        lines_cleared,
        combo,
        back_to_back,
        save_index,
        save_slots[save_index].saved,
        playfield_is_empty(),
    };
}

sound_cues cues_of_command(const sound_reading& before, const sound_reading& after)
{
    sound_cues cues;
    const char command = after.command;
    if (command >= '0' && command <= '9') {
        add(&cues, sound_effect::slot, command - '0');
    } else if (command == 'I') {
        add(&cues, sound_effect::saved);
    } else if (command == 'P') {
        add(&cues, before.slot_saved ? sound_effect::loaded : sound_effect::blocked);
    } else if (command == 'C') {
        add(&cues, sound_effect::hold);
    } else if (command == '[') {
        add(&cues, sound_effect::loop_begin);
    } else if (command == ']') {
        add(&cues, sound_effect::loop_end);
    } else {
        add_block_command(before, after, &cues);
    }
    return cues;
}

sound_cue loudest_cue(const sound_cues& cues)
{
    sound_cue loudest = cues.cue[0];
    for (int32_t i = 1; i < cues.count; i++) {
        if (cues.cue[i].effect > loudest.effect) {
            loudest = cues.cue[i];
        }
    }
    return loudest;
}
