// Base64url (RFC 4648, section 5) without padding: the move logs that links and puzzle files
// carry as text.
#pragma once

#include <optional>
#include <string>

std::string base64url_encode(const std::string& bytes);
// The bytes of `text`, or nullopt when it is not base64url without padding: another character,
// a length that no bytes give (4n + 1), or stray bits in the last character (a text that the
// encoder would not write).
std::optional<std::string> base64url_decode(const std::string& text);
