// The coach's figures on the desktop: the last lock's cost in the window's title.
#include "app/app.h"
#include "app/coached_game.h"
#include "coach/coach.h"

#include <string>

void show_coach_figures()
{
    const std::string cost = coach_title_text();
    const std::string title = cost.empty() ? game_window_title : std::string(game_window_title) + " - " + cost;
    if (window != nullptr) {
        SDL_SetWindowTitle(window, title.c_str());
    }
}

void show_coach_game_over() {}
