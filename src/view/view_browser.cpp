// The viewer in a page: what the page asks of it (where it stands, for the share link, and a
// position to open at, the link's at=N).
#include "studio/log_index.h"
#include "view/viewer.h"

#include <emscripten.h>

extern "C" EMSCRIPTEN_KEEPALIVE double morvat_view_position()
{
    return static_cast<double>(log_position);
}

extern "C" EMSCRIPTEN_KEEPALIVE double morvat_view_length()
{
    return static_cast<double>(log_bytes.size());
}

// Positions outside the log are the page's to refuse; here they are kept to the log.
extern "C" EMSCRIPTEN_KEEPALIVE void morvat_view_go_to(double position)
{
    const double end = static_cast<double>(log_bytes.size());
    seek_log_position(static_cast<int64_t>(position < 0 ? 0 : position > end ? end : position));
}

// The bar's status line as text of the page, which a phone's screen shows larger.
extern "C" EMSCRIPTEN_KEEPALIVE const char* morvat_view_status()
{
    return view_status_line();
}
