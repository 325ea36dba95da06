// The coach in a page: what it said and its figures go to the page's #coach (web/coach.js,
// Module.onCoach), which shows them and gives its live region the words.
#include "app/coached_game.h"
#include "coach/coach.h"
#include "common/page_edge.h"

void show_coach_news(const coach_news&)
{
    page_coach(coach_figures_json(false).c_str());
}

void show_coach_game_over()
{
    page_coach(coach_figures_json(true).c_str());
}
