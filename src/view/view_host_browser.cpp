// The viewer in a page: B hands the position to the page, F's branch is told to it for its
// share and play-on links, and the browser drives the frames.
#include "view/view_host.h"
#include "common/page_edge.h"
#include "platform/browser_frames.h"

bool host_plays_on(int64_t position)
{
    page_play_on(static_cast<double>(position));
    return true;
}

std::string installed_game_directory()
{
    return "";
}

void tell_host_of_branch(const std::string& log, int64_t position)
{
    page_branch(log.data(), static_cast<int32_t>(log.size()), static_cast<double>(position));
}

int run_view_frames(void (*frame)())
{
    run_browser_frames(frame);
    return 0;
}
