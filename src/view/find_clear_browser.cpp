// F in a page: the page learns the branch, for its share and play-on links.
#include "view/find_clear.h"

#include <emscripten.h>

EM_JS(void, call_page_on_branch, (const char* log, int length, double position), {
    if (Module.onBranch) {
        Module.onBranch(HEAPU8.slice(log, log + length), position);
    }
});

void tell_page_of_branch(const std::string& log, int64_t position)
{
    call_page_on_branch(log.data(), static_cast<int>(log.size()), static_cast<double>(position));
}
