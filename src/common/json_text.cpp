// JSON strings.
#include "common/json_text.h"

#include <cstdio>

// Copies the text byte by byte, so UTF-8 sequences pass through unchanged.
void add_json_string(std::string* json, std::string_view text)
{
    *json += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            *json += '\\';
            *json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            *json += escaped;
        } else {
            *json += c;
        }
    }
    *json += '"';
}
