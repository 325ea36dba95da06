// The viewer that reaches across into the checker.
#include "view/viewer.h"
#include "replay/replay_tool.h"
