// Which effects each command makes, from what it changed in the rules: every kind of event,
// clears of one to four rows, combos rising, back-to-back and the perfect clear.
#include "rules_test_support.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace rules_test;

std::vector<sound_cue> as_list(const sound_cues& cues)
{
    return std::vector<sound_cue>(cues.cue, cues.cue + cues.count);
}

sound_cues as_cues(const std::vector<sound_cue>& list)
{
    sound_cues cues;
    for (const sound_cue& c : list) {
        cues.cue[cues.count++] = c;
    }
    return cues;
}

std::string names(const std::vector<sound_cue>& cues)
{
    std::string text;
    for (const sound_cue& cue : cues) {
        text += std::to_string(static_cast<int>(cue.effect)) + "/" + std::to_string(cue.step) + " ";
    }
    return text;
}

// Carries out `command` as the game does (a block command as a replayed byte; the slots, save
// and load as their keys do) and returns what it sounds like.
std::vector<sound_cue> cues_of(char command)
{
    const sound_reading before = read_sound_reading();
    move_id = command;
    if (command >= '0' && command <= '9') {
        save_index = command - '0';
    } else if (command == 'I') {
        save_game_state();
    } else if (command == 'P') {
        load_game_state();
    } else {
        carry_out_logged_command();
    }
    return as_list(cues_of_command(before, read_sound_reading()));
}

class SoundCues : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        rules_messages = 0;
    }
    void TearDown() override { rules_messages = 1; }

    static void start_with(int32_t type)
    {
        rules_messages = 0; // "Block is not T..." is the rules' to say
        block_type = type;
        block_type_count = 1;
        spawn_block();
    }
};

constexpr sound_cue cue(sound_effect effect, int step = 0)
{
    return {effect, static_cast<uint8_t>(step)};
}

TEST_F(SoundCues, EachCommandMakesItsOwnEffect)
{
    struct command_case {
        const char* name;
        const char* before; // commands carried out first, unheard
        char command;
        std::vector<sound_cue> heard;
    };
    const command_case cases[] = {
        {"a move left", "", 'A', {cue(sound_effect::move)}},
        {"a move right", "", 'D', {cue(sound_effect::move)}},
        {"a move down", "", 'S', {cue(sound_effect::move)}},
        {"a move up", "S", 'W', {cue(sound_effect::move_up)}},
        {"up against the top", "", 'W', {cue(sound_effect::blocked)}},
        {"left against the wall", "AAAAAAAAAA", 'A', {cue(sound_effect::blocked)}},
        {"a turn", "", 'X', {cue(sound_effect::turn)}},
        {"a turn the other way", "", 'Z', {cue(sound_effect::turn)}},
        {"hold", "", 'C', {cue(sound_effect::hold)}},
        {"the loop's beginning", "", '[', {cue(sound_effect::loop_begin)}},
        {"the loop's end", "", ']', {cue(sound_effect::loop_end)}},
        {"slot 0", "", '0', {cue(sound_effect::slot, 0)}},
        {"slot 7, its own note", "", '7', {cue(sound_effect::slot, 7)}},
        {"a save", "", 'I', {cue(sound_effect::saved)}},
        {"a load", "I", 'P', {cue(sound_effect::loaded)}},
        {"a load of an empty slot", "", 'P', {cue(sound_effect::blocked)}},
        {"the filled style is silent", "", 'q', {}},
        {"a byte that is no command", "", '\n', {}},
    };
    for (const command_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_game_state();
        start_with(1); // T blocks
        for (const char* p = c.before; *p != '\0'; p++) {
            cues_of(*p);
        }
        const std::vector<sound_cue> heard = cues_of(c.command);
        EXPECT_EQ(heard, c.heard) << names(heard);
    }
}

// An O turned in place changes nothing that shows, yet took effect (the log has it): a turn.
// Any other block that cannot turn is blocked, and only the T kicks aside and down.
TEST_F(SoundCues, ATurnThatTookEffectIsATurnAndOnlyTheTKicks)
{
    start_with(4); // O
    EXPECT_EQ(cues_of('X'), std::vector<sound_cue>{cue(sound_effect::turn)});

    reset_game_state();
    start_with(0); // I, lying across row 0 or 1
    occupy(main_block.x + 1, 3);
    occupy(main_block.x + 2, 3);
    occupy(main_block.x + 1, 2);
    occupy(main_block.x + 2, 2);
    EXPECT_EQ(cues_of('X'), std::vector<sound_cue>{cue(sound_effect::blocked)});

    // The T of the rules' kick test: pointing left at (3, 0), turned clockwise with (5, 1) taken.
    reset_game_state();
    start_with(1);
    cues_of('Z');
    occupy(5, 1);
    EXPECT_EQ(cues_of('X'), std::vector<sound_cue>{cue(sound_effect::t_kick)});
}

// Clears, made with upright I blocks dropped into a column left open in full rows.
class SoundClears : public SoundCues {
protected:
    void SetUp() override
    {
        SoundCues::SetUp();
        start_with(0);
    }

    // Where the block in play lands if dropped now.
    static cell_set landing()
    {
        const game_snapshot kept = take_game_snapshot();
        cell_set cells;
        const int32_t locks = blocks_locked;
        while (blocks_locked == locks) {
            cells = occupied_cells(main_block);
            run_commands("S");
        }
        restore_game_snapshot(kept);
        return cells;
    }

    // The next block turned upright and dropped into the lowest `rows` rows where it lands,
    // filled but for its own cells: what that lock sounds like.
    // (A move aside and back after the turn: a clear right after a turn would be a bonus.)
    static std::vector<sound_cue> drop_clearing(int rows)
    {
        run_commands("XAD");
        const cell_set cells = landing();
        std::vector<int> row_list;
        for (auto [x, y] : cells) {
            row_list.push_back(y);
        }
        std::sort(row_list.rbegin(), row_list.rend());
        for (int r = 0; r < rows; r++) {
            for (int x = 0; x < grid_width; x++) {
                if (cells.count({x, row_list[r]}) == 0) {
                    occupy(x, row_list[r]);
                }
            }
        }
        while (occupied_cells(main_block) != cells) {
            run_commands("S");
        }
        const std::vector<sound_cue> heard = cues_of('S');
        EXPECT_EQ(lines_cleared, rows);
        return heard;
    }
};

TEST_F(SoundClears, OneToFourRowsEachSoundTheirOwnAndFourOnAnEmptyFieldIsAPerfectClear)
{
    EXPECT_EQ(drop_clearing(0), std::vector<sound_cue>{cue(sound_effect::lock)});
    const std::vector<sound_cue> expected[] = {
        {cue(sound_effect::clear_1)},
        {cue(sound_effect::clear_2)},
        {cue(sound_effect::clear_3)},
        {cue(sound_effect::clear_4), cue(sound_effect::perfect_clear)},
    };
    for (int rows = 1; rows <= 4; rows++) {
        SCOPED_TRACE(rows);
        SetUp();
        const std::vector<sound_cue> heard = drop_clearing(rows);
        EXPECT_EQ(heard, expected[rows - 1]) << names(heard);
    }
}

TEST_F(SoundClears, CombosRiseStepByStepAndABonusAfterABonusIsBackToBack)
{
    EXPECT_EQ(drop_clearing(1), std::vector<sound_cue>{cue(sound_effect::clear_1)});
    for (int step = 0; step < 3; step++) {
        SCOPED_TRACE(step);
        const std::vector<sound_cue> heard = drop_clearing(1);
        EXPECT_EQ(heard, (std::vector<sound_cue>{cue(sound_effect::clear_1), cue(sound_effect::combo_step, step)}))
            << names(heard);
    }
    // Afresh: two four-row clears in a row, the second a combo, back-to-back and a perfect clear.
    SetUp();
    EXPECT_EQ(drop_clearing(4).front(), cue(sound_effect::clear_4));
    const std::vector<sound_cue> heard = drop_clearing(4);
    EXPECT_EQ(heard, (std::vector<sound_cue>{cue(sound_effect::clear_4), cue(sound_effect::combo_step, 0),
                                             cue(sound_effect::back_to_back_bonus), cue(sound_effect::perfect_clear)}))
        << names(heard);
    EXPECT_EQ(loudest_cue(as_cues(heard)), cue(sound_effect::perfect_clear));
}

TEST_F(SoundClears, AComboClimbsNoHigherThanItsLastStep)
{
    sound_reading before = read_sound_reading();
    sound_reading after = before;
    after.command = 'S';
    after.blocks_locked = before.blocks_locked + 1;
    after.lines_cleared = 1;
    after.combo = 500;
    after.playfield_is_empty = 0;
    EXPECT_EQ(as_list(cues_of_command(before, after)),
              (std::vector<sound_cue>{cue(sound_effect::clear_1), cue(sound_effect::combo_step, combo_steps - 1)}));
}

} // namespace
