// The game built with two commands more (more_commands.h): a move of the log, a clockwise turn
// whose T kick goes right, and a key of its own with no character. Their rows, and nothing
// else, bring them into the keys file, the key table and the pad, the replay, the captions, the
// page's list and the solver's moves. (This program also runs the placement search against the
// rules, ../../solve/placements_test.cpp, with the new move among the rules' commands.)
#include "controls/keys.h"
#include "controls/keys_for_page.h"
#include "controls/keys_text.h"
#include "draw/draw.h"
#include "game/game.h"
#include "input/input.h"
#include "rules_test_support.h"
#include "solve/lock_costs.h"
#include "solve/placements.h"
#include "solve_test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace rules_test;

class MoreCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        keys_in_effect = default_key_table();
        reset_game_state();
        rules_messages = 0;
        chimes_rung = 0;
    }

    // A T in the open at (4, 5).
    static void t_in_the_open()
    {
        reset_game_state();
        block_type = 1;
        spawn_block();
        main_block.x = 4;
        main_block.y = 5;
    }
};

TEST_F(MoreCommands, TheKeysFileListsThemAfterTheGamesOwnAndReadsThem)
{
    const std::string text = keys_text(default_key_table());
    EXPECT_TRUE(text.ends_with("volume-up =\nturn-kicking-right = V, pad:misc1\nchime = N\n")) << text;
    const keys_reading reading = read_keys_text("chime = N\nturn-kicking-right = pad:paddle1\n");
    ASSERT_EQ(reading.line, 0) << reading.problem;
    keys_in_effect = reading.table;
    EXPECT_EQ(command_of(key_kind::keyboard, SDLK_n), command_chime);
    EXPECT_EQ(command_of(key_kind::keyboard, SDLK_v), -1);
    EXPECT_EQ(command_of(key_kind::pad, SDL_CONTROLLER_BUTTON_PADDLE1), command_turn_kicking_right);
}

TEST_F(MoreCommands, TheMoveIsACommandOfTheLogOnReplayOnItsKeyAndOnItsButton)
{
    const auto by_replay = [] { carry_out_replayed_byte('V'); };
    const auto by_key = [] { handle_command_key(SDLK_v); };
    const auto by_pad = [] { handle_pad_button(SDL_CONTROLLER_BUTTON_MISC1); };
    for (const auto& give : {+by_replay, +by_key, +by_pad}) {
        t_in_the_open();
        give();
        EXPECT_EQ(matrix_cells(main_block), (cell_set{{0, 1}, {1, 1}, {1, 2}, {2, 1}})) << "turned clockwise";
        EXPECT_EQ(move_id, 'V');
        EXPECT_EQ(recorded_log(), "V");
        EXPECT_STREQ(move_caption(move_id), "V/Kick Right");
    }
    // Walled in, it neither turns nor kicks, and nothing is recorded.
    t_in_the_open();
    const cell_set own = occupied_cells(main_block);
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x < grid_width; x++) {
            if (own.count({x, y}) == 0) {
                occupy(x, y);
            }
        }
    }
    const block walled_in = main_block;
    carry_out_replayed_byte('V');
    EXPECT_TRUE(same_block(main_block, walled_in));
    EXPECT_EQ(move_count, 0);
}

TEST_F(MoreCommands, TheChimeIsAKeyOfItsOwnThatLeavesTheGameAlone)
{
    t_in_the_open();
    handle_command_key(SDLK_d);
    const game_with_log before = game_with_log::take();
    handle_command_key(SDLK_n);
    EXPECT_EQ(chimes_rung, 1);
    EXPECT_EQ(move_id, 'D') << "a command with no character leaves the last one's caption";
    EXPECT_EQ(differences(before, game_with_log::take()), "");
}

TEST_F(MoreCommands, ThePageGetsBothWithTheirButtons)
{
    const std::string json = commands_json(default_key_table());
    const std::string last_two =
        R"(,{"command":"turn-kicking-right","character":"V","keys":["V"],"pads":["pad:misc1"],"button":"more",)"
        R"("place":31,"label":"↻→","description":"Turn clockwise, kicking right","hint":"",)"
        R"("repeats":false},)"
        R"({"command":"chime","character":"","keys":["N"],"pads":[],"button":"more","place":32,"label":"Chime",)"
        R"("description":"Ring the chime","hint":"chimes","repeats":false}])";
    EXPECT_TRUE(json.ends_with(last_two)) << json;
}

// T blocks deep in random stacks: the search takes the new turn where it saves a command, and
// each path with it locks its placement when the rules carry it out; the lock's cost counts it.
TEST_F(MoreCommands, TheSolverKicksRightWhereThatIsFewer)
{
    std::mt19937 random(29);
    solve::placement_generator generator;
    int paths_with_the_move = 0;
    for (int round = 0; round < 200; round++) {
        solve_test::start_rules(0, block_type_total);
        solve_test::random_stack(random, 14);
        solve_test::random_deep_block(random, 1);
        const solve::field f = solve::field_of_grid();
        const game_snapshot start = take_game_snapshot();
        for (const solve::placement& p : generator.generate(f, solve::piece_of_block(main_block))) {
            const std::string commands = generator.commands_to(p);
            if (commands.find('V') == std::string::npos) {
                continue;
            }
            paths_with_the_move++;
            SCOPED_TRACE(commands + "\n" + solve_test::describe_rules());
            solve::lock_cost_watch watch;
            watch.start();
            solve::lock_cost cost;
            bool locked = false;
            for (const char command : commands) {
                watch.before_byte();
                carry_out_replayed_byte(static_cast<unsigned char>(command));
                locked = watch.after_byte(static_cast<unsigned char>(command), &cost);
            }
            ASSERT_TRUE(locked);
            EXPECT_EQ(cost.used, p.commands);
            EXPECT_EQ(cost.fewest, p.commands);
            restore_game_snapshot(start);
        }
    }
    EXPECT_GT(paths_with_the_move, 0);
}

} // namespace
