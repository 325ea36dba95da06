// The game loop: draw everything, run one replayed command and the waiting events, bring
// the journal up to date, present, and spin until the frame's deadline. With -coach, the coach
// follows every command (app/coached_game.h).
#include "app/app.h"
#include "app/coached_game.h"
#include "coach/coach.h"
#include "draw/draw.h"
#include "game/game.h"
#include "input/input.h"
#include "input/journal.h"
#include "controls/gamepads.h"
#include "controls/keys.h"
#include "platform/sound_device.h"

#include <cstdio>
#include <ctime>

namespace {

// A key or pad button pressed: end-game's ends the loop, every other goes to its command, and
// a command of the game is heard.
void handle_press(key_kind kind, int32_t code)
{
    if (ends_game(kind, code)) {
        running = 0;
        return;
    }
    const sound_reading before = read_sound_reading();
    coach_before_command();
    const int32_t command = kind == key_kind::pad ? handle_pad_button(code) : handle_command_key(code);
    coach_after_command(command, command_source::key);
    if (command_character(command) != 0) {
        play_command_sound(before);
    }
    tell_coach_news();
    watch_puzzle();
}

// The replay file's next command, with the coach; true when there was one.
bool replay_and_coach_next_move()
{
    coach_before_command();
    if (replay_next_move() == 0) {
        return false;
    }
    coach_after_command(command_of_byte(static_cast<unsigned char>(move_id)), command_source::replay);
    return true;
}

void replay_and_hear_next_move()
{
    const sound_reading before = read_sound_reading();
    if (replay_and_coach_next_move()) {
        play_command_sound(before);
        tell_coach_news();
        watch_puzzle();
    }
}

void handle_game_event()
{
    if (event.type == SDL_QUIT) {
        running = 0;
        std::puts("X clicked! This program will close!");
    } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
        handle_press(key_kind::keyboard, event.key.keysym.sym);
    } else if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        handle_press(key_kind::pad, event.cbutton.button);
    } else {
        handle_pad_plugging();
    }
}

// Wrapping subtraction: a clock set back gives odd figures, never an overflow.
void note_elapsed_time()
{
    const int32_t now = static_cast<int32_t>(std::time(nullptr));
    elapsed_seconds = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(start_time));
}

} // namespace

void set_up_game_loop()
{
    compute_playfield_layout();
    std::printf("block_size==%d\n", block_size);
    spawn_block();
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x < grid_width; x++) {
            grid[x + y * grid_width] = empty_color;
        }
    }
    rebuild_fast_form();
    frame_delay_ms = 1000 / fps;
    start_time = static_cast<int32_t>(std::time(nullptr));
    set_up_square();
    running = 1;
    begin_puzzle(); // before the coach: a retry goes back no further than the puzzle's start
    start_coaching();
    tell_coach_news();
}

void replay_next_move_unheard()
{
    if (replay_and_coach_next_move()) {
        tell_coach_news();
    }
}

void run_game_frame()
{
    begin_frame();
    note_elapsed_time();
    draw_coached_game_picture();
    polygon.radians += polygon_angle_step;
    replay_and_hear_next_move();
    while (SDL_PollEvent(&event)) {
        handle_game_event();
    }
    end_loop_on_signal();
    keep_journal(SDL_GetTicks());
    finish_frame();
}

void game_loop()
{
    set_up_game_loop();
    open_journal(SDL_GetTicks());
    while (running) {
        run_game_frame();
    }
}
