// A browser file may ask for the browser.
#include "view/viewer.h"
#include <emscripten.h>
