// The game's screens in a web page, on the browser's frame driver; see page_game.h. While the
// page's Keys dialog is open the game's frames do not run: the keys pressed are the dialog's
// (controls/keys_for_page.h).
#include "app/page_game.h"
#include "app/app.h"
#include "app/coached_game.h"
#include "common/page_edge.h"
#include "controls/keys_for_page.h"
#include "draw/draw.h"
#include "game/game.h"
#include "input/input.h"
#include "input/journal.h"
#include "platform/browser_frames.h"

#include <cstdio>
#include <vector>

namespace {

enum class screen { title, game, over };

screen current_screen = screen::title;

// The block option of the command line, as the rules had it before the first game: each new
// game of the page starts with it again.
int32_t first_block_type;
int32_t first_block_type_count;

// The link's log replays this many commands a frame (the page's setting: 1 is the desktop's one
// a frame), and the player's keys and pad buttons wait for its end.
int32_t replay_commands_a_frame = 1;

// The player's presses of a frame of the replay, put back in SDL's queue after it, in order.
std::vector<SDL_Event> waiting_presses;

void hold_presses()
{
    SDL_PumpEvents();
    for (const auto& [first, last] :
         {std::pair{SDL_KEYDOWN, SDL_KEYUP}, std::pair{SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}}) {
        SDL_Event held;
        while (SDL_PeepEvents(&held, 1, SDL_GETEVENT, first, last) == 1) {
            waiting_presses.push_back(held);
        }
    }
}

void give_presses_back()
{
    for (SDL_Event& held : waiting_presses) {
        SDL_PeepEvents(&held, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    waiting_presses.clear();
}

// A frame of the game; while the link's log replays, the frame carries out the setting's
// commands (heard as one frame's: the last of them), drawn as the game draws them at that rate.
void run_game_screen_frame()
{
    if (replay_file == nullptr) {
        run_game_frame();
        return;
    }
    hold_presses();
    for (int32_t extra = 1; extra < replay_commands_a_frame && replay_file != nullptr; extra++) {
        replay_next_move_unheard();
    }
    run_game_frame();
    give_presses_back();
    if (replay_file == nullptr) {
        page_replay_done();
    }
}

void end_game()
{
    tell_coach_game_over(); // as the desktop does: how it went, then the puzzle's verdict
    finish_puzzle();
    save_move_log();
    std::fflush(stdout);
    current_screen = screen::over;
    stop_browser_frames();
    page_game_over();
}

void run_page_frame()
{
    if (keys_held_for_page()) {
        take_held_keys();
    } else if (current_screen == screen::title) {
        run_title_frame();
        if (!running) {
            set_up_game_loop();
            open_journal(SDL_GetTicks());
            current_screen = screen::game;
        }
    } else if (current_screen == screen::game) {
        run_game_screen_frame();
        if (!running) {
            end_game();
        }
    }
}

// Puts the game back as the program starts it: the rules' state with the command line's block
// option, the filled playfield style, no replay (the link's log was replayed once), and a move
// log still to be written.
void reset_for_new_game()
{
    reset_game_state();
    block_type = first_block_type;
    block_type_count = first_block_type_count;
    draw_grid = draw_grid_filled;
    move_log_pending = 1;
}

} // namespace

void start_page_game()
{
    first_block_type = block_type;
    first_block_type_count = block_type_count;
    set_up_title_screen();
    run_browser_frames(run_page_frame);
}

void end_page_game()
{
    take_page_waiting_keys();
    if (current_screen != screen::over) {
        end_game();
    }
}

void take_page_waiting_keys()
{
    if (keys_held_for_page()) {
        take_held_keys();
    } else if (current_screen == screen::game && SDL_HasEvents(SDL_KEYDOWN, SDL_KEYUP)) {
        run_page_frame();
    }
}

void new_page_game()
{
    if (current_screen != screen::over) {
        return;
    }
    reset_for_new_game();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // keys of the ended game's screen are no one's
    current_screen = screen::title;
    set_up_title_screen();
    run_browser_frames(run_page_frame);
}

void set_replay_commands_a_frame(int32_t commands)
{
    replay_commands_a_frame = commands < 1 ? 1 : commands;
}

int32_t page_drop_moves()
{
    return current_screen == screen::game && replay_file == nullptr ? rows_free_below() + 1 : 0;
}

const char* page_game_figures()
{
    static char figures[160];
    static constexpr const char* screen_names[] = {"title", "game", "over"};
    std::snprintf(figures, sizeof figures,
                  R"({"screen":"%s","replaying":%s,"score":%d,"lines":%d,"commands":%d,"locks":%d})",
                  screen_names[static_cast<int>(current_screen)], replay_file != nullptr ? "true" : "false", score,
                  lines_cleared_total, move_count, blocks_locked);
    return figures;
}

const char* page_game_status()
{
    static char status[160];
    if (current_screen == screen::title) {
        std::snprintf(status, sizeof status, "Title screen: press Enter to begin.");
        return status;
    }
    const char held[2] = {static_cast<char>(hold_block.id), '\0'};
    const char* caption = move_caption(move_id);
    std::snprintf(status, sizeof status, "Score %d, lines %d, block %c, hold %s, last command %s.", score,
                  lines_cleared_total, static_cast<char>(main_block.id), hold_used ? held : "none",
                  *caption != '\0' ? caption : "none");
    return status;
}
