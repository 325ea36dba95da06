// The studio that reaches up into the viewer and the shell.
#include "studio/position_picture.h"
#include "view/viewer.h"
#include "app/app.h"
