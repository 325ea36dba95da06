// Morvat Quob in a web page: the same start-up, title screen and game as the desktop's, one
// frame per call of the page's frame callback. The page (web/) gives the command line, puts a
// replayed log in "imovelog.txt" and offers "omovelog.txt" for download when the game ends.
// A browser has no exit status and no signals; the game ends with Esc or the page's button.
//
// The same program is the viewer's (view.html gives "-view" first): one download, cached by the
// browser for both pages, instead of two programs that are mostly the same drawing code.
#include "app/app.h"
#include "app/browser_frames.h"
#include "draw/draw.h"
#include "game/game.h"
#include "input/journal.h"
#include "view/viewer.h"

#include <cstdio>
#include <cstring>
#include <emscripten.h>

namespace {

enum class screen { title, game, over };

screen current_screen = screen::title;

// The block option of the command line, as the rules had it before the first game: each new
// game of the page starts with it again.
int32_t first_block_type;
int32_t first_block_type_count;

// The page learns the game has ended, and offers its log.
EM_JS(void, tell_page_game_over, (), {
    if (Module.onGameOver) {
        Module.onGameOver();
    }
});

void end_game()
{
    save_move_log();
    std::fflush(stdout);
    current_screen = screen::over;
    stop_browser_frames();
    tell_page_game_over();
}

void run_page_frame()
{
    if (current_screen == screen::title) {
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

// The keys still waiting in SDL's queue are the player's last commands: when the page is about
// to end the game or to lose the tab, the game's frame runs now, as the next display refresh
// would run it, so that they reach the log and the journal.
void take_waiting_keys()
{
    if (current_screen == screen::game && SDL_HasEvents(SDL_KEYDOWN, SDL_KEYUP)) {
        run_page_frame();
    }
}

} // namespace

// The page's "End game" button: Esc's way out, from whichever screen is up (on the title
// screen, as a signal there does on the desktop: no game, an empty log). Keys pressed before
// it are carried out first, as Esc comes after them.
extern "C" EMSCRIPTEN_KEEPALIVE void morvat_end_game()
{
    take_waiting_keys();
    if (current_screen != screen::over) {
        end_game();
    }
}

// The tab is being hidden or closed: the journal gets the waiting keys' commands before the
// page writes it away.
extern "C" EMSCRIPTEN_KEEPALIVE void morvat_take_waiting_keys()
{
    take_waiting_keys();
}

// The page's "New game" button, once a game has ended: the title screen first, as at start.
extern "C" EMSCRIPTEN_KEEPALIVE void morvat_new_game()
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

// A button of the page presses the key SDL names `key_name` ("A", "Left", "Return"...): a press
// and a release in SDL's queue, taken by the next frame's event pump like a key of the keyboard,
// so a tap gives the game exactly what its key gives.
extern "C" EMSCRIPTEN_KEEPALIVE void morvat_press_key(const char* key_name)
{
    SDL_Event key{};
    key.key.keysym.sym = SDL_GetKeyFromName(key_name);
    if (key.key.keysym.sym == SDLK_UNKNOWN) {
        return;
    }
    key.key.keysym.scancode = SDL_GetScancodeFromKey(key.key.keysym.sym);
    key.key.windowID = SDL_GetWindowID(window);
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    SDL_PushEvent(&key);
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    SDL_PushEvent(&key);
}

// What a screen reader says of the game: the panel's figures and the last command's caption.
extern "C" EMSCRIPTEN_KEEPALIVE const char* morvat_game_status()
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

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "-view") == 0) {
        argv[1] = argv[0];
        return view_main(argc - 1, argv + 1);
    }
    int exit_status = 0;
    if (!start_program(argc, argv, &exit_status)) {
        std::printf("The game cannot start here (status %d).\n", exit_status);
        std::fflush(stdout);
        return exit_status;
    }
    first_block_type = block_type;
    first_block_type_count = block_type_count;
    set_up_title_screen();
    run_browser_frames(run_page_frame);
    return 0;
}
