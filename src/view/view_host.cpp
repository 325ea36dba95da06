// The viewer on the desktop: its own loop, and B and F's branch are the viewer's alone.
#include "view/view_host.h"
#include "platform/platform.h"

bool host_plays_on(int64_t)
{
    return false;
}

void tell_host_of_branch(const std::string&, int64_t) {}

int run_view_frames(void (*frame)())
{
    while (running) {
        frame();
    }
    return 1;
}
