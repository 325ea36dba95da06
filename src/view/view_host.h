// Where the viewer runs: a window of its own on the desktop (view_host.cpp) or a page
// (view_host_browser.cpp). The viewer asks these of its host and never which one it is.
#pragma once

#include <cstdint>
#include <string>

// B: true when the host plays on from the first `position` bytes itself (a page opens the game
// replaying them, having no directory for the game to replay from); false on the desktop, where
// the viewer writes "imovelog.txt" for the game.
bool host_plays_on(int64_t position);

// The installed game's own directory, when this viewer is an installed one: where the launcher
// runs the game (it replays that directory's "imovelog.txt" wherever it is started from) and
// where it keeps its finished games. "" for a viewer of a build tree, or in a page.
std::string installed_game_directory();

// F's branch is open at `position`: a page learns the log shown now, for its links.
void tell_host_of_branch(const std::string& log, int64_t position);

// Runs the viewer's frames: on the desktop until `running` is 0, then returns 1; a page keeps
// the viewer, which never quits: the frames go to the browser's driver and it returns 0 at once.
int run_view_frames(void (*frame)());
