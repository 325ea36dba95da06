// The shell that reaches up into the viewer.
#include "app/app.h"
#include "view/viewer.h"
