// Links into the viewer's page.
#include "common/viewer_link.h"

#include <algorithm>

std::string base64url(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    text.reserve((bytes.size() * 4 + 2) / 3);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; k++) {
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (size_t k = 0; k < n + 1; k++) {
            text += alphabet[group >> (18 - 6 * k) & 63];
        }
    }
    return text;
}

std::string viewer_link(const std::string& page, const std::string& log, int32_t type_count, int32_t first_type,
                        int64_t at)
{
    std::string link = page + "#log=" + base64url(log);
    if (type_count == 1) {
        link += first_type == 1 ? "&blocks=tgirl" : "&blocks=longboi";
    }
    return link + "&at=" + std::to_string(at);
}
