// A folder with no line in the table of layers.
#include "game/game.h"
