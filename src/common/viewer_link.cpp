// Links into the viewer's page.
#include "common/viewer_link.h"
#include "common/base64url.h"

std::string viewer_link(const std::string& page, const std::string& log, int32_t type_count, int32_t first_type,
                        int64_t at)
{
    std::string link = page + "#log=" + base64url_encode(log);
    // Any other type_count adds no blocks option and leaves first_type unused; base64url has no
    // '&', so the log ends where the options begin.
    if (type_count == 1) {
        link += first_type == 1 ? "&blocks=tgirl" : "&blocks=longboi";
    }
    return link + "&at=" + std::to_string(at);
}
