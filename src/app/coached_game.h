// The coach in the game (coach/coach.h): what it says goes to stdout, its figures to the window's
// title (in a page, to the page's #coach), its ghost into the picture, and at the end of the game
// how it went. Without -coach nothing here shows anything: the coach says nothing.
#pragma once

#include "coach/coach.h"

// After the coach followed a command: what it said and its figures shown, its sound heard.
void tell_coach_news();
// The frame's picture: the game's, or while the fewest are shown the ghost's.
void draw_coached_game_picture();
// The game has ended (after the loop, before the log is written): how it went.
void tell_coach_game_over();

// On the desktop (app/coach_figures.cpp) the coach's lines go to stdout and the last lock's cost
// into the window's title; in a page (app/coach_figures_browser.cpp) both go to the page's #coach
// in one call of its hook, which its live region reads: a line in the page's messages would cost
// the frame of each lock more than the rest of its work.
void show_coach_news(const coach_news& news);
void show_coach_game_over();
