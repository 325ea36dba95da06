// The key table: which keycode gives which command character and action, and what is
// recorded. No window is needed: keys are passed as SDL keycodes.
#include "draw/draw.h"
#include "game/game.h"
#include "input/input.h"
#include "controls/keys.h"
#include "../game/rules_test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace rules_test;

// Feeds SDL keycodes straight to handle_command_key and checks what follows: the command character
// in move_id, the change to the block, slot or drawing style, the lines printed, and the recorded
// log. The game lives in globals, so SetUp resets it and the tests spawn a block themselves when
// they need one. draw_grid is a function pointer that the style keys change, so it is put back
// both before and after a test, or a style could carry over into the next one.
class Keys : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        draw_grid = draw_grid_filled;
        rules_messages = 0;
    }
    void TearDown() override { draw_grid = draw_grid_filled; }

    // A T in the open at (4, 5): every block command has a visible effect there.
    static void t_in_the_open()
    {
        reset_game_state();
        // The order matters: block_type chooses what spawn_block makes, so it is set after the
        // reset and before the spawn. Spawning also places the block, so x and y are moved last.
        rules_messages = 0;
        block_type = 1;
        spawn_block();
        main_block.x = 4;
        main_block.y = 5;
    }
};

TEST_F(Keys, BlockCommandKeysAndTheirArrowAliases)
{
    struct key_case {
        SDL_Keycode key;
        const char* name;
        char id;
        std::function<bool()> took_effect;
    };
    // main_block is a global, so these checks read its position when they are called after the
    // key, not when the table is built.
    const auto at = [](int x, int y) { return main_block.x == x && main_block.y == y; };
    const key_case cases[] = {
        {SDLK_w, "W", 'W', [&] { return at(4, 4); }},
        {SDLK_UP, "Up", 'W', [&] { return at(4, 4); }},
        {SDLK_s, "S", 'S', [&] { return at(4, 6); }},
        {SDLK_DOWN, "Down", 'S', [&] { return at(4, 6); }},
        {SDLK_a, "A", 'A', [&] { return at(3, 5); }},
        {SDLK_LEFT, "Left", 'A', [&] { return at(3, 5); }},
        {SDLK_d, "D", 'D', [&] { return at(5, 5); }},
        {SDLK_RIGHT, "Right", 'D', [&] { return at(5, 5); }},
        {SDLK_x, "X", 'X',
         [] {
             // The pairs are row, then column. A fresh T has its point at (0, 1) above the row (1,
             // 0), (1, 1), (1, 2); here the point is at (1, 2), to the right, which is a clockwise
             // turn.
             return matrix_cells(main_block) == cell_set{{0, 1}, {1, 1}, {1, 2}, {2, 1}};
         }},
        {SDLK_z, "Z", 'Z',
         [] {
             // The point is now at (1, 0), to the left: the same T turned counter-clockwise.
             return matrix_cells(main_block) == cell_set{{0, 1}, {1, 0}, {1, 1}, {2, 1}};
         }},
        {SDLK_c, "C", 'C', [] { return hold_used == 1 && hold_block.id == 'T' && main_block.id == 'Z'; }},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new T for each key: otherwise the moves would add up, the positions would be wrong for
        // the second alias, and the log would hold more than one character.
        t_in_the_open();
        handle_command_key(c.key);
        EXPECT_EQ(move_id, c.id);
        EXPECT_TRUE(c.took_effect());
        // The log holds the command's character exactly once, whichever alias was pressed: Up is
        // recorded as W, so a log does not depend on the key used.
        EXPECT_EQ(recorded_log(), std::string(1, c.id));
    }
}

TEST_F(Keys, BlockedCommandKeysRecordNothingButSetTheCommand)
{
    block_type = 1;
    spawn_block(); // the T's point is in row 0
    handle_command_key(SDLK_UP);
    EXPECT_EQ(move_id, 'W');
    EXPECT_EQ(move_count, 0);

    // The T's lower cells are in matrix row 1, so y 18 puts them in grid row 19 and there is no
    // room to move down.
    main_block.y = 18; // on the floor: S locks and is recorded once
    handle_command_key(SDLK_DOWN);
    EXPECT_EQ(recorded_log(), "S");
    // The Z follows the T in the order of blocks, so seeing it means the T was locked and the next
    // block spawned.
    EXPECT_EQ(main_block.id, 'Z');
}

TEST_F(Keys, SaveAndLoadKeysUseTheSelectedSlotAndRecordNothing)
{
    spawn_block();
    rules_messages = 1;
    testing::internal::CaptureStdout();
    handle_command_key(SDLK_3);
    EXPECT_EQ(move_id, '3');
    handle_command_key(SDLK_i);
    EXPECT_EQ(move_id, 'I');
    EXPECT_EQ(move_count, 0);
    // Taken after the save and before the D, so it is the state that loading has to bring back.
    const game_with_log saved = game_with_log::take();
    handle_command_key(SDLK_d);
    handle_command_key(SDLK_p);
    EXPECT_EQ(move_id, 'P');
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "State 3 selected.\nState 3 saved\nState 3 loaded\n");
    EXPECT_EQ(differences(saved, game_with_log::take(), false), "");
    EXPECT_EQ(save_slots[3].saved, 1);

    handle_command_key(SDLK_d);
    testing::internal::CaptureStdout();
    handle_command_key(SDLK_9);
    handle_command_key(SDLK_p);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "State 9 selected.\nState 9 has not be saved yet! Nothing to load!\n");
    // Two D's were pressed but one is left. Loading slot 3 took the first out of the log again,
    // back to the empty log that was saved; the load from the empty slot 9 left the second in
    // place.
    EXPECT_EQ(recorded_log(), "D");
}

TEST_F(Keys, DigitKeysSelectASlotAndSayWhich)
{
    const SDL_Keycode digits[] = {SDLK_0, SDLK_1, SDLK_2, SDLK_3, SDLK_4, SDLK_5, SDLK_6, SDLK_7, SDLK_8, SDLK_9};
    for (int32_t digit = 0; digit <= 9; digit++) {
        SCOPED_TRACE(digit);
        testing::internal::CaptureStdout();
        handle_command_key(digits[digit]);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "State " + std::to_string(digit) + " selected.\n");
        EXPECT_EQ(save_index, digit);
        // The digit's own character is the command: digit 7 gives '0' + 7, which is '7'.
        EXPECT_EQ(move_id, '0' + digit);
    }
    testing::internal::CaptureStdout();
    // Selecting the slot that is already selected is not skipped: the line is printed again.
    handle_command_key(SDLK_7);
    handle_command_key(SDLK_7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "State 7 selected.\nState 7 selected.\n");
    EXPECT_EQ(save_index, 7);
    EXPECT_EQ(save_slots[7].saved, 0) << "selecting neither saves nor loads";
    EXPECT_EQ(move_count, 0);
}

TEST_F(Keys, StyleKeysSwitchTheDrawingAndRecordNothing)
{
    spawn_block();
    handle_command_key(SDLK_e);
    EXPECT_EQ(draw_grid, &draw_grid_outlined);
    EXPECT_EQ(move_id, 'e');
    // A second e keeps the outlined style: the key sets a style and does not toggle it.
    handle_command_key(SDLK_e);
    EXPECT_EQ(draw_grid, &draw_grid_outlined);
    handle_command_key(SDLK_q);
    EXPECT_EQ(draw_grid, &draw_grid_filled);
    EXPECT_EQ(move_id, 'q');
    const game_with_log before = game_with_log::take();
    handle_command_key(SDLK_q);
    EXPECT_EQ(draw_grid, &draw_grid_filled);
    EXPECT_EQ(differences(before, game_with_log::take()), "");
    EXPECT_EQ(move_count, 0);
}

TEST_F(Keys, BracketKeysPrintTheirLinesAndRecordTheirCharacter)
{
    // No block was ever spawned or moved: the markers need none.
    testing::internal::CaptureStdout();
    handle_command_key(SDLK_LEFTBRACKET);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SDLK_LEFTBRACKET:\nBeginning of Loop\n");
    EXPECT_EQ(move_id, '[');
    testing::internal::CaptureStdout();
    handle_command_key(SDLK_RIGHTBRACKET);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SDLK_LEFTBRACKET:\nEnd of Loop. Reset to beginning.\n");
    EXPECT_EQ(move_id, ']');
    // Unlike the slot and style keys, the brackets go into the log, in the order pressed.
    EXPECT_EQ(recorded_log(), "[]");
}

TEST_F(Keys, KeysOutsideTheTableDoNothing)
{
    spawn_block();
    // Leaves a D in move_id and in the log, so a key that wrongly cleared or replaced either would
    // show against a known value.
    handle_command_key(SDLK_d);
    rules_messages = 1;
    const game_with_log before = game_with_log::take();
    struct other_key {
        SDL_Keycode key;
        const char* name;
    };
    // SDL gives the keypad its own keycodes, so keypad 0 is not SDLK_0 and must not select slot 0.
    const other_key others[] = {{SDLK_KP_5, "keypad 5"}, {SDLK_KP_ENTER, "keypad Enter"}, {SDLK_KP_0, "keypad 0"},
                                {SDLK_F1, "F1"},         {SDLK_SPACE, "Space"},           {SDLK_RETURN, "Return"},
                                {SDLK_LSHIFT, "Shift"},  {SDLK_CAPSLOCK, "Caps Lock"},    {SDLK_b, "B"}};
    for (const other_key& other : others) {
        SCOPED_TRACE(other.name);
        testing::internal::CaptureStdout();
        handle_command_key(other.key);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(differences(before, game_with_log::take()), "");
        EXPECT_EQ(draw_grid, &draw_grid_filled);
    }
    EXPECT_EQ(move_id, 'D');
}

} // namespace
