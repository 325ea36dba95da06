// The viewer in a page: B hands the position to the page, F's branch is told to it for its
// share and play-on links, and the browser drives the frames.
#include "view/view_host.h"
#include "platform/browser_frames.h"

#include <emscripten.h>

namespace {

EM_JS(void, play_on_in_page, (double position), {
    if (Module.onPlayOn) {
        Module.onPlayOn(position);
    }
});

EM_JS(void, call_page_on_branch, (const char* log, int length, double position), {
    if (Module.onBranch) {
        Module.onBranch(HEAPU8.slice(log, log + length), position);
    }
});

} // namespace

bool host_plays_on(int64_t position)
{
    play_on_in_page(static_cast<double>(position));
    return true;
}

std::string installed_game_directory()
{
    return "";
}

void tell_host_of_branch(const std::string& log, int64_t position)
{
    call_page_on_branch(log.data(), static_cast<int>(log.size()), static_cast<double>(position));
}

int run_view_frames(void (*frame)())
{
    run_browser_frames(frame);
    return 0;
}
