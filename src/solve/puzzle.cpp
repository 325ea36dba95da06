// The puzzle file: its lines read one by one, each kind once, and written back in one order.
#include "solve/puzzle.h"

#include "common/base64url.h"
#include "common/whole_number.h"

#include <algorithm>
#include <array>
#include <vector>

namespace solve {

namespace {

// ---------------------------------------------------------------- the lines of the text

struct text_line {
    size_t number = 0; // from 1
    std::string text;  // without its line end and trailing spaces
    // Kept so the target's rows can be cut from the original text, untrimmed, once the line before
    // them is read.
    size_t start = 0;  // where it begins in the file's text
};

// Splits at line feeds. A line feed at the very end opens no further line, so "a\n" gives one line
// and "a\n\nb" gives three with an empty one in the middle; empty text gives none.
std::vector<text_line> lines_of(const std::string& text)
{
    std::vector<text_line> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // Dropping the carriage return lets files with CRLF line ends read the same. It also means
        // a value that is all spaces is gone by the time read_line looks for ": ", so such a line
        // is refused there.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        lines.push_back({lines.size() + 1, line, start});
        // Without a final line feed this lands one past the size of the text, which ends the loop.
        start = end + 1;
    }
    return lines;
}

std::string on_line(size_t number, const std::string& what)
{
    return "line " + std::to_string(number) + ": " + what;
}

std::string quoted(const std::string& text)
{
    // Bytes of the file's text repeated in a message; longer text is cut there and gets "...".
    constexpr size_t shown = 40;
    return "\"" + (text.size() > shown ? text.substr(0, shown) + "..." : text) + "\"";
}

// ---------------------------------------------------------------- the kinds of line

// Every kind of line a puzzle has, in the order puzzle_text writes them.
enum class line_kind { name, blocks, start, goal, clears, max_blocks, hold, up, par, best, target, count };

// Indexed by line_kind, so the names must stand in the enum's order. The size comes from the enum:
// a kind added there without a name here would leave a null pointer at the end, which kind_of_line
// would then compare with a string.
constexpr std::array<const char*, static_cast<size_t>(line_kind::count)> line_names = {
    "name", "blocks", "start", "goal", "clears", "max-blocks", "hold", "up", "par", "best", "target"};

// The match is exact, case included: "Name" or " name" gives nullopt, which read_line reports as
// an unknown line.
std::optional<line_kind> kind_of_line(const std::string& name)
{
    for (size_t i = 0; i < line_names.size(); i++) {
        if (name == line_names[i]) {
            return static_cast<line_kind>(i);
        }
    }
    return std::nullopt;
}

// What the reading has found so far, and on which line each kind came.
struct reading {
    puzzle p;
    // Serves twice: a nonzero entry marks a repeated line, and the number tells check_together
    // which line to blame.
    std::array<size_t, static_cast<size_t>(line_kind::count)> seen_on{}; // 0: not seen
    // Held apart from the puzzle because the goal may come on a later line; check_together folds
    // it into the goal once all lines are read.
    bool clears = false;
    std::string problem;

    size_t line_of(line_kind kind) const { return seen_on[static_cast<size_t>(kind)]; }
};

// ---------------------------------------------------------------- values

bool read_number(const std::string& text, long long low, long long high, long long* value)
{
    // Both limits are included. The range is looked at after the text has proved to be a number,
    // so callers may use *value only when this returns true.
    return read_whole_number(text.c_str(), value) && *value >= low && *value <= high;
}

// Like the other readers of values, returns an empty string on success and otherwise the fault
// without its line number, which read_line puts in front. The flag keeps its old value on a fault.
std::string read_yes_no(const std::string& value, bool* flag)
{
    if (value != "yes" && value != "no") {
        return quoted(value) + " is neither yes nor no";
    }
    *flag = value == "yes";
    return "";
}

std::string read_name(const std::string& value, puzzle* p)
{
    // The range from space to tilde shuts out tabs, control characters and bytes above 126,
    // whether char is signed or not.
    if (value.empty() || value.size() > longest_puzzle_name ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= ' ' && c <= '~'; })) {
        return "a name is 1 to " + std::to_string(longest_puzzle_name) + " printable ASCII characters";
    }
    p->name = value;
    return "";
}

std::string read_blocks(const std::string& value, puzzle* p)
{
    // "default" cycles through all the types from type 0. The other two are cycles of a single
    // type, 0 or 1, which next_type repeats for ever. puzzle_blocks_name turns the pair back into
    // the word.
    if (value == "default") {
        p->first_type = 0;
        p->type_count = block_type_total;
    } else if (value == "longboi") {
        p->first_type = 0;
        p->type_count = 1;
    } else if (value == "tgirl") {
        p->first_type = 1;
        p->type_count = 1;
    } else {
        return quoted(value) + " is none of default, longboi, tgirl";
    }
    return "";
}

std::string read_start(const std::string& value, puzzle* p)
{
    // Only the encoding is checked here; whether the decoded bytes make a playable log is not
    // looked at. An empty start is refused since puzzle_text expresses it by leaving the line out.
    std::optional<std::string> bytes = base64url_decode(value);
    if (value.empty() || !bytes) {
        return "the start is a move log in base64url without padding (letters, digits, - and _)";
    }
    p->start = std::move(*bytes);
    return "";
}

std::string read_goal(const std::string& value, puzzle* p)
{
    long long rows = 0;
    if (value == "perfect-clear") {
        p->goal = goal_kind::perfect_clear;
    } else if (value == "build") {
        // rfind from position 0 can match only at the beginning, so this asks whether the value
        // starts with "clear "; for "clear 4" the number is read from "4". Build with clears has
        // no word of its own and is settled in check_together.
        p->goal = goal_kind::build;
    } else if (value.rfind("clear ", 0) == 0 && read_number(value.substr(6), 1, most_puzzle_rows, &rows)) {
        p->goal = goal_kind::clear_rows;
        p->rows = static_cast<int>(rows);
    } else {
        return quoted(value) + " is none of perfect-clear, build, clear N (N rows from 1 to " +
               std::to_string(most_puzzle_rows) + ")";
    }
    return "";
}

std::string read_max_blocks(const std::string& value, puzzle* p)
{
    long long blocks = 0;
    if (!read_number(value, 1, most_puzzle_blocks, &blocks)) {
        return "max-blocks is a number of blocks from 1 to " + std::to_string(most_puzzle_blocks) + ", not " +
               quoted(value);
    }
    p->max_blocks = static_cast<int>(blocks);
    return "";
}

// "B blocks, C commands" ("1 block", "1 command" for one).
std::string read_par(const std::string& value, par_kind kind, puzzle* p)
{
    const std::string wanted = "B blocks, C commands, B from 1 to " + std::to_string(most_puzzle_blocks);
    // For "12 blocks, 40 commands" the comma is at 9, blocks_end at 2 and commands_end at 13,
    // which cuts the value into "12", "blocks", "40" and "commands".
    const size_t comma = value.find(", ");
    const size_t blocks_end = value.find(' ');
    // The first space must come before the comma, or the length of block_word below would wrap
    // around: "12, 40 commands" has its comma at 2 and its first space at 3 and stops here.
    if (comma == std::string::npos || blocks_end >= comma) {
        return "not " + wanted;
    }
    const size_t commands_end = value.find(' ', comma + 2);
    long long blocks = 0, commands = 0;
    const std::string block_word = value.substr(blocks_end + 1, comma - blocks_end - 1);
    // With no space after the second number, the length passed to substr below is huge and simply
    // takes the rest; the empty word then fails the comparison.
    const std::string command_word = commands_end == std::string::npos ? "" : value.substr(commands_end + 1);
    // The word must agree with its number, so "1 blocks" is refused. INT32_MAX as the upper limit
    // keeps the cast to int below from losing anything.
    if (!read_number(value.substr(0, blocks_end), 1, most_puzzle_blocks, &blocks) ||
        !read_number(value.substr(comma + 2, commands_end - comma - 2), 1, INT32_MAX, &commands) ||
        block_word != (blocks == 1 ? "block" : "blocks") || command_word != (commands == 1 ? "command" : "commands")) {
        return quoted(value) + " is not " + wanted;
    }
    p->par = {kind, static_cast<int>(blocks), static_cast<int>(commands)};
    return "";
}

// The value of one line of a kind other than the target's.
std::string read_value(line_kind kind, const std::string& value, reading* r)
{
    puzzle* p = &r->p;
    switch (kind) {
    case line_kind::name:
        return read_name(value, p);
    case line_kind::blocks:
        return read_blocks(value, p);
    case line_kind::start:
        return read_start(value, p);
    case line_kind::goal:
        return read_goal(value, p);
    case line_kind::clears:
        return read_yes_no(value, &r->clears);
    case line_kind::max_blocks:
        return read_max_blocks(value, p);
    case line_kind::hold:
        return read_yes_no(value, &p->hold);
    case line_kind::up:
        return read_yes_no(value, &p->up);
    case line_kind::par:
        return read_par(value, par_kind::proven, p);
    case line_kind::best:
        return read_par(value, par_kind::best_known, p);
    // Not reached from read_line: it returns before reading a value for the target, and
    // kind_of_line never yields count.
    case line_kind::target:
    case line_kind::count:
        break;
    }
    return "";
}

// ---------------------------------------------------------------- the whole file

// A line "name: value" (or "target:" alone): its kind noted and its value read. False with
// r->problem on a fault.
bool read_line(const text_line& line, reading* r)
{
    const size_t colon = line.text.find(':');
    const std::string name = line.text.substr(0, colon);
    // The colon is tested first because without one `name` is the whole line, and a bare "target"
    // would otherwise pass as a kind.
    const std::optional<line_kind> kind = colon == std::string::npos ? std::nullopt : kind_of_line(name);
    if (!kind) {
        r->problem = on_line(line.number, line.text.empty() ? "a blank line" : "unknown line " + quoted(line.text));
        return false;
    }
    const size_t index = static_cast<size_t>(*kind);
    if (r->seen_on[index] != 0) {
        r->problem = on_line(line.number, "a second \"" + name + ":\" line (the first is line " +
                                              std::to_string(r->seen_on[index]) + ")");
        return false;
    }
    r->seen_on[index] = line.number;
    if (*kind == line_kind::target) {
        // Trailing spaces are already gone, so "target:  " passes too.
        if (colon + 1 != line.text.size()) {
            r->problem = on_line(line.number, "the target's rows come on the lines after \"target:\"");
            return false;
        }
        return true;
    }
    // Exactly one space belongs to the separator. A second one becomes part of the value, so
    // "hold:  no" is refused as " no", while "hold:" alone fails here.
    if (line.text.compare(colon, 2, ": ") != 0) {
        r->problem = on_line(line.number, "a line is \"" + name + ": value\"");
        return false;
    }
    const std::string problem = read_value(*kind, line.text.substr(colon + 2), r);
    if (!problem.empty()) {
        r->problem = on_line(line.number, problem);
        return false;
    }
    return true;
}

// The rows after "target:", as morvat-solve reads a TARGET.
bool read_target_rows(const std::string& text, const text_line& target_line, size_t rows_start, reading* r)
{
    // Hands over the text as it stands in the file, with the number of the line where the rows
    // begin. With nothing after "target:" it passes an empty string.
    r->p.target =
        read_target(rows_start < text.size() ? text.substr(rows_start) : "", &r->problem, target_line.number + 1);
    if (!r->p.target) {
        return false;
    }
    if (r->p.target->cells.empty()) {
        r->problem = on_line(target_line.number, "the target has no cell to fill (# or a block letter)");
        return false;
    }
    return true;
}

// What the lines must say together.
bool check_together(reading* r)
{
    auto refuse = [r](line_kind kind, const std::string& what) {
        r->problem = on_line(r->line_of(kind), what);
        return false;
    };
    // A missing line has no number to point at, so these two messages go without one.
    if (r->line_of(line_kind::blocks) == 0) {
        r->problem = "no \"blocks:\" line (default, longboi or tgirl)";
        return false;
    }
    if (r->line_of(line_kind::goal) == 0) {
        r->problem = "no \"goal:\" line (perfect-clear, build or clear N)";
        return false;
    }
    const bool build = r->p.goal == goal_kind::build;
    if (build && r->line_of(line_kind::target) == 0) {
        return refuse(line_kind::goal, "goal: build needs its stack in rows after a \"target:\" line");
    }
    if (!build && r->line_of(line_kind::target) != 0) {
        return refuse(line_kind::target, "a target is for goal: build");
    }
    // Tests whether the line is there, not its value: even "clears: no" is refused with another
    // goal.
    if (!build && r->line_of(line_kind::clears) != 0) {
        return refuse(line_kind::clears, "clears: is for goal: build (the other goals clear rows anyway)");
    }
    if (r->line_of(line_kind::par) != 0 && r->line_of(line_kind::best) != 0) {
        // Blames whichever of the two lines comes later in the file.
        const bool best_last = r->line_of(line_kind::best) > r->line_of(line_kind::par);
        return refuse(best_last ? line_kind::best : line_kind::par,
                      "both par: and best: (a par is proven, a best is not: one of them)");
    }
    // Done last, as the checks above know a stack by goal_kind::build alone. "clears: no" leaves
    // the goal as it is.
    if (build && r->clears) {
        r->p.goal = goal_kind::build_with_clears;
    }
    return true;
}

} // namespace

std::optional<puzzle> read_puzzle(const std::string& text, std::string* problem)
{
    if (text.size() > longest_puzzle_file) {
        *problem = "longer than " + std::to_string(longest_puzzle_file) + " bytes, which no puzzle needs";
        return std::nullopt;
    }
    // Numbers are read through c_str(), where a NUL would end the text early and hide what follows
    // it.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        const size_t number = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + nul, '\n'));
        *problem = on_line(number, "a NUL byte, which no puzzle file holds");
        return std::nullopt;
    }
    const std::vector<text_line> lines = lines_of(text);
    if (lines.empty() || lines.front().text != puzzle_first_line) {
        *problem = on_line(1, "not a puzzle file, which begins with \"" + std::string(puzzle_first_line) + "\"");
        return std::nullopt;
    }
    size_t last = lines.size();
    // Blank lines are dropped only at the end; one between other lines reaches read_line and is a
    // fault.
    while (last > 1 && lines[last - 1].text.empty()) {
        last--; // blank lines at the end
    }
    reading r;
    for (size_t i = 1; i < last; i++) {
        if (!read_line(lines[i], &r)) {
            *problem = r.problem;
            return std::nullopt;
        }
        if (r.line_of(line_kind::target) != 0) {
            // Uses lines.size() rather than `last`, so blank lines after the target still go to
            // read_target. Since the rows run to the end of the file, "target:" has to be the last
            // kind of line.
            const size_t rows_start = i + 1 < lines.size() ? lines[i + 1].start : text.size();
            if (!read_target_rows(text, lines[i], rows_start, &r)) {
                *problem = r.problem;
                return std::nullopt;
            }
            break; // the rows are the rest of the file
        }
    }
    if (!check_together(&r)) {
        *problem = r.problem;
        return std::nullopt;
    }
    return r.p;
}

const char* puzzle_blocks_name(int32_t first_type, int32_t type_count)
{
    // The count decides first; any other count is taken as a cycle of one type, told apart by
    // first_type.
    if (type_count == block_type_total) {
        return "default";
    }
    return first_type == 1 ? "tgirl" : "longboi";
}

// Writes the form read_par accepts, singular included: 1 and 5 give "1 block, 5 commands".
std::string par_counts_text(int blocks, int commands)
{
    return std::to_string(blocks) + (blocks == 1 ? " block, " : " blocks, ") + std::to_string(commands) +
           (commands == 1 ? " command" : " commands");
}

std::string puzzle_text(const puzzle& p)
{
    std::string text = std::string(puzzle_first_line) + "\n";
    auto line = [&text](const char* name, const std::string& value) {
        text += std::string(name) + ": " + value + "\n";
    };
    if (!p.name.empty()) {
        line("name", p.name);
    }
    line("blocks", puzzle_blocks_name(p.first_type, p.type_count));
    if (!p.start.empty()) {
        line("start", base64url_encode(p.start));
    }
    switch (p.goal) {
    case goal_kind::perfect_clear:
        line("goal", "perfect-clear");
        break;
    case goal_kind::build:
        line("goal", "build");
        break;
    // Becomes two lines, which check_together joins again into this goal.
    case goal_kind::build_with_clears:
        line("goal", "build");
        line("clears", "yes");
        break;
    case goal_kind::clear_rows:
        line("goal", "clear " + std::to_string(p.rows));
        break;
    }
    if (p.max_blocks > 0) {
        line("max-blocks", std::to_string(p.max_blocks));
    }
    // Only "no" is written for hold and up; on reading, an absent line leaves the puzzle's initial
    // value.
    if (!p.hold) {
        line("hold", "no");
    }
    if (!p.up) {
        line("up", "no");
    }
    switch (p.par.kind) {
    case par_kind::unknown:
        break;
    case par_kind::proven:
        line("par", par_counts_text(p.par.blocks, p.par.commands));
        break;
    case par_kind::best_known:
        line("best", par_counts_text(p.par.blocks, p.par.commands));
        break;
    }
    // Must stay last: read_puzzle takes all that follows "target:" as rows, so a line written
    // after it would be read as part of the stack.
    if (p.target) {
        text += "target:\n";
        for (const auto& row : p.target->letters) {
            text += std::string(row.begin(), row.end()) + "\n";
        }
    }
    return text;
}

} // namespace solve
