// The keys file's format: lines read into a table, a table written as lines. Key names are
// SDL's own tables (SDL_GetKeyFromName, SDL_GameControllerGetButtonFromString), which need no
// SDL start-up.
#include "controls/keys_text.h"
#include "coach/coach.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

constexpr std::string_view pad_prefix = "pad:";
constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";
constexpr std::size_t longest_name_shown = 40;

const char* const header =
    "# Morvat Quob's keys: one line a command, \"command = key, key\".\n"
    "# Keys are SDL's key names; pad buttons are \"pad:\" and SDL's button name.\n"
    "# A command listed replaces all its keys and pad buttons; the others keep the game's own.\n";

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool is_control(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// The length of the well-formed UTF-8 character at the start of `text`, or 0 for a byte that
// starts none: a stray or missing continuation byte, an overlong form, a surrogate, or a code
// point above U+10FFFF. (SDL would take "\xC0\x81" for the key of code 1.)
std::size_t utf8_character_length(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80) {
        return 1;
    }
    const std::size_t length = first >= 0xC2 && first <= 0xDF   ? 2
                               : first >= 0xE0 && first <= 0xEF ? 3
                               : first >= 0xF0 && first <= 0xF4 ? 4
                                                                : 0;
    if (length == 0 || text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; i++) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // The second byte's range where the first alone does not rule out what is not allowed.
    const unsigned char second = byte(1);
    const bool sound = (first != 0xE0 || second >= 0xA0) && (first != 0xED || second <= 0x9F) &&
                       (first != 0xF0 || second >= 0x90) && (first != 0xF4 || second <= 0x8F);
    return sound ? length : 0;
}

bool is_utf8(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t length = utf8_character_length(text);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

// A name as a message shows it, in quotes: at most 40 bytes, cut at a character's start,
// control characters and bytes of no character as '?'.
std::string shown(std::string_view name)
{
    std::string text;
    std::size_t at = 0;
    while (at < name.size()) {
        const std::size_t length = std::max<std::size_t>(utf8_character_length(name.substr(at)), 1);
        if (at + length > longest_name_shown) {
            break;
        }
        const bool character = utf8_character_length(name.substr(at)) != 0 && !is_control(name[at]);
        text += character ? std::string(name.substr(at, length)) : "?";
        at += length;
    }
    return "\"" + text + (at < name.size() ? "...\"" : "\"");
}

// What is wrong with a name of the file before it is looked up: a NUL byte, which would cut it
// short, or bytes that are no UTF-8; "" when it is sound. `what` is "command" or "key".
std::string unsound_name(std::string_view name, const char* what)
{
    if (name.find('\0') != std::string_view::npos) {
        return std::string(what) + " name " + shown(name) + " holds a NUL byte";
    }
    if (!is_utf8(name)) {
        return std::string(what) + " name " + shown(name) + " is not valid UTF-8";
    }
    return "";
}

// ---------------------------------------------------------------- a line's parts

struct line_scanner {
    std::string_view text;
    std::size_t pos;
};

void skip_blanks(line_scanner& s)
{
    while (s.pos < s.text.size() && is_blank(s.text[s.pos])) {
        s.pos++;
    }
}

// At the end of the line or at its comment.
bool at_line_end(const line_scanner& s)
{
    return s.pos >= s.text.size() || s.text[s.pos] == '#';
}

bool at(const line_scanner& s, char c)
{
    return s.pos < s.text.size() && s.text[s.pos] == c;
}

// The command's name: up to a blank, "=" or "#".
std::string_view read_word(line_scanner& s)
{
    const std::size_t start = s.pos;
    while (s.pos < s.text.size() && !is_blank(s.text[s.pos]) && s.text[s.pos] != '=' && s.text[s.pos] != '#') {
        s.pos++;
    }
    return s.text.substr(start, s.pos - start);
}

// A name in double quotes, a doubled quote standing for one; false when it never closes.
bool read_quoted(line_scanner& s, std::string* name)
{
    s.pos++; // the opening quote
    while (s.pos < s.text.size()) {
        const char c = s.text[s.pos++];
        if (c != '"') {
            name->push_back(c);
        } else if (at(s, '"')) {
            name->push_back('"');
            s.pos++;
        } else {
            return true;
        }
    }
    return false;
}

// A name without quotes: up to the next comma or comment, without the blanks after it.
std::string read_bare(line_scanner& s)
{
    const std::size_t start = s.pos;
    while (s.pos < s.text.size() && s.text[s.pos] != ',' && s.text[s.pos] != '#') {
        s.pos++;
    }
    std::size_t end = s.pos;
    while (end > start && is_blank(s.text[end - 1])) {
        end--;
    }
    return std::string(s.text.substr(start, end - start));
}

struct line_parts {
    bool blank = false;             // nothing but blanks and a comment
    std::string_view command;       // the name before "="
    std::vector<std::string> names; // the keys' and pad buttons' names, in order
};

// Splits "command = name, name # comment"; false when the line is not of that form.
bool split_line(std::string_view line, line_parts* parts)
{
    line_scanner s{line, 0};
    skip_blanks(s);
    if (at_line_end(s)) {
        parts->blank = true;
        return true;
    }
    parts->command = read_word(s);
    skip_blanks(s);
    if (parts->command.empty() || !at(s, '=')) {
        return false;
    }
    s.pos++;
    skip_blanks(s);
    while (!at_line_end(s)) {
        std::string name;
        if (at(s, '"')) {
            if (!read_quoted(s, &name)) {
                return false;
            }
        } else if ((name = read_bare(s)).empty()) {
            return false; // a comma with no name before it
        }
        parts->names.push_back(std::move(name));
        skip_blanks(s);
        if (at_line_end(s)) {
            break;
        }
        if (!at(s, ',')) {
            return false;
        }
        s.pos++;
        skip_blanks(s);
        if (at_line_end(s)) {
            return false; // a comma with no name after it
        }
    }
    return true;
}

// ---------------------------------------------------------------- names to keys

std::string unknown_key(const std::string& name)
{
    return (name.starts_with(pad_prefix) ? "unknown pad button " : "unknown key ") + shown(name);
}

// A name as the file writes it: in quotes when it holds what the format gives a meaning to.
std::string written(const std::string& name)
{
    const bool plain = !name.empty() && name.find_first_of(",#\"") == std::string::npos && !is_blank(name.front()) &&
                       !is_blank(name.back());
    if (plain) {
        return name;
    }
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

// ---------------------------------------------------------------- the table

// A binding and the line that gave it (0: a default the text kept).
struct given_binding {
    key_binding binding;
    int32_t line;
};

struct text_table {
    std::vector<given_binding> bindings;   // defaults kept first, then the lines' in order
    int32_t listed_on[command_count] = {}; // the line that lists each command, or 0
};

// Takes one line into the table; returns what is wrong with it, or "".
std::string take_line(std::string_view line, int32_t line_number, text_table* table)
{
    line_parts parts;
    if (!split_line(line, &parts)) {
        return "not \"command = key, key\"";
    }
    if (parts.blank) {
        return "";
    }
    if (std::string problem = unsound_name(parts.command, "command"); !problem.empty()) {
        return problem;
    }
    for (const std::string& name : parts.names) {
        if (std::string problem = unsound_name(name, "key"); !problem.empty()) {
            return problem;
        }
    }
    const int32_t command = command_named(std::string(parts.command).c_str());
    if (command < 0) {
        return "unknown command " + shown(parts.command);
    }
    int32_t& listed_on = table->listed_on[command];
    if (listed_on != 0) {
        return std::string(command_name(command)) + " is listed twice, on lines " + std::to_string(listed_on) +
               " and " + std::to_string(line_number);
    }
    listed_on = line_number;
    std::erase_if(table->bindings, [command](const given_binding& given) { return given.binding.command == command; });
    std::set<std::pair<key_kind, int32_t>> on_this_line;
    for (const std::string& name : parts.names) {
        key_binding binding{command, key_kind::keyboard, 0};
        if (!key_named(name, &binding.kind, &binding.code)) {
            return unknown_key(name);
        }
        if (on_this_line.insert({binding.kind, binding.code}).second) { // a repeat counts once
            table->bindings.push_back({binding, line_number});
        }
    }
    return "";
}

// The first line (in order) that gives a key or button another command already has, and why.
keys_reading first_key_given_twice(const text_table& table)
{
    std::map<std::pair<key_kind, int32_t>, int32_t> command_of_key;
    for (const given_binding& given : table.bindings) {
        const key_binding& binding = given.binding;
        const auto [first, added] = command_of_key.insert({{binding.kind, binding.code}, binding.command});
        if (!added) {
            return {given.line,
                    shown(key_name(binding.kind, binding.code)) + " is given to both " + command_name(first->second) +
                        " and " + command_name(binding.command),
                    {}};
        }
    }
    return {0, "", {}};
}

// Takes the text's lines into a table of `base` (the lines that give them, 0); the line of the
// first problem, and what it is, when there is one.
keys_reading read_lines(std::string_view text, const key_table& base)
{
    text_table table;
    for (const key_binding& binding : base) {
        table.bindings.push_back({binding, 0});
    }
    int32_t line_number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line_number++;
        if (std::string problem = take_line(line, line_number, &table); !problem.empty()) {
            return {line_number, std::move(problem), {}};
        }
    }
    if (keys_reading twice = first_key_given_twice(table); twice.line != 0) {
        return twice;
    }
    keys_reading reading{0, "", {}};
    for (const given_binding& given : table.bindings) {
        reading.table.push_back(given.binding);
    }
    return reading;
}

} // namespace

keys_reading read_keys_text(std::string_view text)
{
    if (text.starts_with(utf8_byte_order_mark)) {
        text.remove_prefix(utf8_byte_order_mark.size());
    }
    keys_reading reading = read_lines(text, default_key_table());
    if (reading.line != 0) {
        reading.table = default_key_table(); // a bad text changes nothing
    }
    return reading;
}

keys_reading read_default_keys()
{
    std::string lines;
    for (int32_t command = 0; command < command_count; command++) {
        const bool in_effect = coach_is_on() || !is_coach_command(command);
        lines += std::string(command_name(command)) + " = " + (in_effect ? game_commands[command].keys : "") + "\n";
    }
    return read_lines(lines, {});
}

bool command_shown(const key_table& table, int32_t command)
{
    return coach_is_on() || !is_coach_command(command) ||
           std::any_of(table.begin(), table.end(), [&](const key_binding& b) { return b.command == command; });
}

bool key_named(const std::string& name, key_kind* kind, int32_t* code)
{
    if (name.empty() || std::any_of(name.begin(), name.end(), is_control)) {
        return false;
    }
    if (name.starts_with(pad_prefix)) {
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str() + pad_prefix.size());
        *kind = key_kind::pad;
        *code = button;
        return button != SDL_CONTROLLER_BUTTON_INVALID;
    }
    *kind = key_kind::keyboard;
    *code = SDL_GetKeyFromName(name.c_str());
    return *code != SDLK_UNKNOWN;
}

std::string keys_text(const key_table& table)
{
    std::string text = header;
    for (int32_t command = 0; command < command_count; command++) {
        if (!command_shown(table, command)) {
            continue;
        }
        text += command_name(command);
        text += " =";
        const char* separator = " ";
        for (const key_binding& binding : table) {
            if (binding.command == command) {
                text += separator + written(key_name(binding.kind, binding.code));
                separator = ", ";
            }
        }
        text += '\n';
    }
    return text;
}

std::string key_name(key_kind kind, int32_t code)
{
    if (kind == key_kind::pad) {
        const char* button = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(code));
        return std::string(pad_prefix) + (button != nullptr ? button : "");
    }
    return SDL_GetKeyName(code);
}
