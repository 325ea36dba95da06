// The controls that reach up into the shell.
#include "controls/keys.h"
#include "app/app.h"
