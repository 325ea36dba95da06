// The coach is headless, under the drawing: it may include neither the drawing nor SDL.
#include "coach/coach.h"
#include "draw/draw.h"
#include <SDL.h>
