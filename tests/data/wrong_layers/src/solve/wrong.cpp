// A search that reaches up into the studio, and into SDL.
#include "solve/search.h"
#include "studio/log_index.h"
#include <SDL.h>
