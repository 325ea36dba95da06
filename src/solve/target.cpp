// Reading a stack to build.
#include "solve/target.h"

#include <algorithm>
#include <vector>

namespace solve {

// Turns the text of a stack into letters and row bit masks, and back into one string. read_target
// splits the text, drops trailing blank lines, skips leading report lines, then checks and stores
// what remains row by row. The first fault ends the reading with a numbered message and no target.
// type_of_letter doubles as the check that a character is a block letter, its -1 meaning it is
// not.
int type_of_letter(char letter)
{
    for (int type = 0; type < block_type_total; type++) {
        if (block_types[type].id == letter) {
            return type;
        }
    }
    return -1;
}

std::string target_letters(const target_stack& target)
{
    std::string letters;
    for (const auto& row : target.letters) {
        letters.append(row.begin(), row.end());
    }
    return letters;
}

namespace {

// A line of morvat-replay's report before its rows: a lower-case name, a space and a value.
bool is_report_line(const std::string& line)
{
    // Exactly one space is accepted, with text on both sides, so "score 0" passes. A stack row
    // holds no space and so ends the skipping.
    const size_t space = line.find(' ');
    if (space == std::string::npos || space == 0 || line.find(' ', space + 1) != std::string::npos ||
        space + 1 == line.size()) {
        return false;
    }
    return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(space),
                       [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        // When the last line has no newline, end is text.size() and this steps past it, ending the
        // loop. A final newline adds no empty line.
        start = end + 1;
    }
    return lines;
}

std::string on_line(size_t number, const std::string& what)
{
    return "line " + std::to_string(number) + ": " + what;
}

} // namespace

std::optional<target_stack> read_target(const std::string& text, std::string* problem, size_t first_line)
{
    const size_t offset = first_line - 1;
    std::vector<std::string> lines = lines_of(text);
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    size_t first = 0;
    while (first < lines.size() && is_report_line(lines[first])) {
        first++;
    }
    target_stack target;
    for (size_t i = first; i < lines.size(); i++) {
        const std::string& row = lines[i];
        const int y = static_cast<int>(i - first);
        // Must come before the writes below, since y indexes arrays of grid_height rows.
        if (y >= grid_height) {
            *problem = on_line(offset + i + 1, "more than 20 rows");
            return std::nullopt;
        }
        if (row.size() != static_cast<size_t>(grid_width)) {
            *problem = on_line(offset + i + 1, std::to_string(row.size()) + " characters, a row has 10");
            return std::nullopt;
        }
        for (int x = 0; x < grid_width; x++) {
            const char c = row[x];
            if (c != '.' && c != '#' && c != '+' && type_of_letter(c) < 0) {
                *problem = on_line(offset + i + 1, "\"" + std::string(1, c) + "\" is none of . # + I T Z J O L S");
                return std::nullopt;
            }
            target.letters[y][x] = c;
            // Column x is bit x, so the leftmost cell is the lowest bit.
            const row_bits bit = static_cast<row_bits>(1u << x);
            if (c == '+') {
                target.optional.rows[y] |= bit;
            } else if (c != '.') {
                target.cells.rows[y] |= bit;
            }
        }
        // Only required cells count here, so a row completed by '+' cells is accepted.
        if (target.cells.rows[y] == full_row) {
            *problem = on_line(offset + i + 1, "a full row, which the game clears at once");
            return std::nullopt;
        }
    }
    // Surplus rows have already returned above, so only a short stack fails here; the number is
    // that of the line after the last one kept.
    if (lines.size() - first != static_cast<size_t>(grid_height)) {
        *problem = on_line(offset + lines.size() + 1, "missing, a stack has 20 rows");
        return std::nullopt;
    }
    return target;
}

} // namespace solve
