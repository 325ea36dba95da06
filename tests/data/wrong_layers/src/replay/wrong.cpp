// The checker that reaches across into the viewer, up into the shell, and asks for the browser.
#include "replay/replay_tool.h"
#include "view/viewer.h"
#include "app/app.h"
#include <emscripten.h>
