// Morvat Quob in a web page: the same start-up, title screen and game as the desktop's, one
// frame per call of the page's frame callback. The page (web/) gives the command line, puts a
// replayed log in "imovelog.txt" and offers "omovelog.txt" for download when the game ends.
// A browser has no exit status and no signals; the game ends with Esc or the page's button.
//
// The same program is the viewer's (view.html gives "-view" first): one download, cached by the
// browser for both pages, instead of two programs that are mostly the same drawing code.
#include "app/app.h"
#include "app/browser_frames.h"
#include "input/journal.h"
#include "view/viewer.h"

#include <cstdio>
#include <cstring>
#include <emscripten.h>

namespace {

enum class screen { title, game, over };

screen current_screen = screen::title;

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

} // namespace

// The page's "End game" button: Esc's way out, from whichever screen is up (on the title
// screen, as a signal there does on the desktop: no game, an empty log).
extern "C" EMSCRIPTEN_KEEPALIVE void morvat_end_game()
{
    if (current_screen != screen::over) {
        end_game();
    }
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
    set_up_title_screen();
    run_browser_frames(run_page_frame);
    return 0;
}
