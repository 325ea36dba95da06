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
#include "input/journal.h"
#include "platform/browser_frames.h"

#include <cstdio>

namespace {

enum class screen { title, game, over };

screen current_screen = screen::title;

// The block option of the command line, as the rules had it before the first game: each new
// game of the page starts with it again.
int32_t first_block_type;
int32_t first_block_type_count;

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
        run_game_frame();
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
