// The coach's figures in a page: the page's #coach shows them (web/coach.js, Module.onCoach).
#include "app/coached_game.h"
#include "coach/coach.h"
#include "common/page_edge.h"

void show_coach_figures()
{
    page_coach(coach_figures_json(false).c_str());
}

void show_coach_game_over()
{
    page_coach(coach_figures_json(true).c_str());
}
