// Fuzz target for morvat-solve's TARGET: any text is read as a stack to build. What it accepts
// must be 20 rows of 10 known letters, no row full, with cells exactly where the letters are and
// cells that may be filled exactly where the '+' are, and must read back the same when written
// out again; what it refuses must say which line.
#include "fuzz_check.h"
#include "solve/target.h"

#include <string>

namespace {

MORVAT_FUZZ_CHECKER void check_accepted(const solve::target_stack& target)
{
    for (int y = 0; y < grid_height; y++) {
        for (int x = 0; x < grid_width; x++) {
            const char c = target.letters[y][x];
            check(c == '.' || c == '#' || c == '+' || c == 'I' || c == 'T' || c == 'Z' || c == 'J' || c == 'O' ||
                  c == 'L' || c == 'S');
            check(((target.cells.rows[y] >> x) & 1) == (c != '.' && c != '+' ? 1 : 0));
            check(((target.optional.rows[y] >> x) & 1) == (c == '+' ? 1 : 0));
        }
        check(target.cells.rows[y] != solve::full_row);
    }
}

std::string written_out(const solve::target_stack& target)
{
    std::string text;
    for (const auto& row : target.letters) {
        text.append(row.begin(), row.end());
        text += '\n';
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const auto target = solve::read_target(text, &problem);
    if (!target) {
        check(problem.rfind("line ", 0) == 0);
        return 0;
    }
    check(problem.empty());
    check_accepted(*target);
    std::string again_problem;
    const auto again = solve::read_target(written_out(*target), &again_problem);
    check(again.has_value());
    check(again->cells == target->cells && again->optional == target->optional && again->letters == target->letters);
    return 0;
}
