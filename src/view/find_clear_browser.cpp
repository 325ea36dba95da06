// F in a page: the branch found opens as the viewer's own link.
#include "view/find_clear.h"

#include <emscripten.h>

EM_JS(void, call_page_open_branch, (const char* log, int length, double position), {
    if (Module.onBranch) {
        Module.onBranch(HEAPU8.slice(log, log + length), position);
    }
});

void open_branch_in_page(const std::string& log, int64_t position)
{
    call_page_open_branch(log.data(), static_cast<int>(log.size()), static_cast<double>(position));
}
