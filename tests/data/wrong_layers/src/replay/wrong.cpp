// The checker that reaches across into the viewer, and asks for the browser.
#include "replay/replay_tool.h"
#include "view/viewer.h"
#include <emscripten.h>
