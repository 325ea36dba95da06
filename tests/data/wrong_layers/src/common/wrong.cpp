// A shared helper that reaches up into the rules, and into SDL.
#include "common/output_file.h"
#include "game/game.h"
#include <SDL.h>
