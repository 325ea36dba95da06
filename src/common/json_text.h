// JSON text for the page: what the program hands it as one string to parse.
#pragma once

#include <string>
#include <string_view>

// Appends `text` as a JSON string: in quotes, its quotes, backslashes and control characters
// escaped.
void add_json_string(std::string* json, std::string_view text);
