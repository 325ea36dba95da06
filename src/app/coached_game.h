// The coach in the game (coach/coach.h): what it says goes to stdout, its figures to the window's
// title (in a page, to the page's #coach), its ghost into the picture, and at the end of the game
// a last line of how it went. Without -coach nothing here shows anything: the coach says nothing.
#pragma once

// After the coach followed a command: its lines on stdout, its figures shown, its sound heard.
void tell_coach_news();
// The frame's picture: the game's, or while the fewest are shown the ghost's.
void draw_coached_game_picture();
// The game has ended (after the loop, before the log is written): the line of how it went.
void tell_coach_game_over();

// In the window's title on the desktop, or to the page (app/coach_figures_browser.cpp).
void show_coach_figures();
void show_coach_game_over();
