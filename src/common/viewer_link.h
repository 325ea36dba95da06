// Links into the viewer's web page, view.html#log=...&blocks=tgirl&at=N: a whole log in the
// link (base64url, RFC 4648 section 5, without padding) and the position to open it at. Printed
// by morvat-solve -link and by the coach's summary of a game; relative, for a page beside the
// site's view.html.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The longest log a link carries: the viewer's page takes links of up to 1 MiB of base64.
constexpr size_t longest_link_log = 786432; // bytes

// `page` (view.html, or where it is) with `log`, the block option (type_count 1 and first_type 1
// for -tgirl, 0 for -longboi; else every block) and the position `at`.
std::string viewer_link(const std::string& page, const std::string& log, int32_t type_count, int32_t first_type,
                        int64_t at);
