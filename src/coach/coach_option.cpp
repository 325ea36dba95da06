// The coach's option on the game's command line.
#include "coach/coach.h"
#include "common/whole_number.h"

#include <climits>
#include <cstring>

// Matches the argument against the accepted spellings in turn and writes *setting only on a match,
// so a refused argument, or one that is not the coach's, leaves the caller's setting as it was.
coach_option read_coach_option(const char* argument, coach_setting* setting, std::string* problem)
{
    if (std::strcmp(argument, "-coach") == 0) {
        *setting = {coach_mode::on, 0};
        return coach_option::read;
    }
    if (std::strncmp(argument, "-coach=", 7) != 0) {
        return coach_option::not_coach;
    }
    const char* value = argument + 7;
    long long allowed = 0;
    // The bound is tested before the cast to int32_t, so 2147483648 is refused instead of wrapping
    // to a negative allowance.
    if (std::strcmp(value, "strict") == 0 ||
        (std::strncmp(value, "strict:", 7) == 0 && read_whole_number(value + 7, &allowed) && allowed <= INT32_MAX)) {
        *setting = {coach_mode::strict, static_cast<int32_t>(allowed)};
        return coach_option::read;
    }
    *problem = std::string("Coach option \"") + argument +
               "\" refused: it is -coach, -coach=strict or -coach=strict:N, N a whole number of extra commands "
               "from 0 to 2147483647.";
    return coach_option::refused;
}
