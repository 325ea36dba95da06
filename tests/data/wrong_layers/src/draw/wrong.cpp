// Drawing that reaches up into the shell, and asks whether it is in a page.
#include "draw/draw.h"
#include "app/app.h"

#ifdef __EMSCRIPTEN__
int page_only;
#endif
