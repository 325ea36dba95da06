// Drawing that reaches up into the shell.
#include "draw/draw.h"
#include "app/app.h"
