// A program that reaches into the tools that never ship.
#include "view/viewer.h"
#include "placer/placer.h"
