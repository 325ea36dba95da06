// The platform that reaches up into the game's own flow.
#include "platform/platform.h"
#include "app/app.h"
