// The viewer that reaches across into the checker, and into the game's shell and controls.
#include "view/viewer.h"
#include "replay/replay_tool.h"
#include "app/app.h"
#include "controls/keys.h"
