// The sound's table that draws, and asks SDL.
#include "sound/sound.h"
#include "draw/draw.h"
#include <SDL.h>
