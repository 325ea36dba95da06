// Rules that draw.
#include "game/game.h"
#include <SDL.h>
