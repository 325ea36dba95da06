// The move log's files that draw.
#include "input/input.h"
#include "draw/draw.h"
