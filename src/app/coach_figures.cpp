// The coach on the desktop: its lines on stdout, the last lock's cost in the window's title, and
// at the end the line of how the game went.
#include "app/app.h"
#include "app/coached_game.h"
#include "coach/coach.h"

#include <cstdio>
#include <string>

void show_coach_news(const coach_news& news)
{
    for (const std::string& line : news.lines) {
        std::puts(line.c_str());
    }
    const std::string cost = coach_title_text();
    const std::string title = cost.empty() ? game_window_title : std::string(game_window_title) + " - " + cost;
    if (window != nullptr) {
        SDL_SetWindowTitle(window, title.c_str());
    }
}

void show_coach_game_over()
{
    std::puts(coach_summary_line().c_str());
}
