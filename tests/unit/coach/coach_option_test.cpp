// The coach's option on the game's command line: what it takes, and what it refuses.
#include "coach/coach.h"

#include <gtest/gtest.h>

namespace {

TEST(CoachOption, TakesOnStrictAndStrictWithAnAllowance)
{
    struct accepted {
        const char* argument;
        coach_mode mode;
        int32_t allowed;
    };
    const accepted cases[] = {
        {"-coach", coach_mode::on, 0},
        {"-coach=strict", coach_mode::strict, 0},
        {"-coach=strict:0", coach_mode::strict, 0},
        {"-coach=strict:3", coach_mode::strict, 3},
        {"-coach=strict:2147483647", coach_mode::strict, 2147483647},
    };
    for (const accepted& c : cases) {
        // Off and 99 are values no case expects, so a field the reader failed to write would show.
        // Plain "-coach" must set the allowance to 0, not leave it alone.
        coach_setting setting{coach_mode::off, 99};
        std::string problem;
        EXPECT_EQ(read_coach_option(c.argument, &setting, &problem), coach_option::read) << c.argument;
        EXPECT_EQ(setting.mode, c.mode) << c.argument;
        EXPECT_EQ(setting.allowed_extra, c.allowed) << c.argument;
        EXPECT_EQ(problem, "");
    }
}

TEST(CoachOption, RefusesWhatIsNoneOfThemAndLeavesTheSetting)
{
    // The bounds are tried from both sides: -1 is just below 0, 2147483648 is one more than an
    // int32_t holds, and the twenty nines overflow 64 bits too. A sign, a space, an empty number
    // and a capital are refused as well.
    for (const char* argument :
         {"-coach=strict:x", "-coach=strict:-1", "-coach=strict:2147483648", "-coach=strict:99999999999999999999",
          "-coach=strict:", "-coach=strict:+1", "-coach=strict: 1", "-coach=", "-coach=on", "-coach=Strict"}) {
        // On and 5 differ from what a half-read "strict:" argument would leave, so a write made
        // before the refusal would be caught below.
        coach_setting setting{coach_mode::on, 5};
        std::string problem;
        EXPECT_EQ(read_coach_option(argument, &setting, &problem), coach_option::refused) << argument;
        EXPECT_EQ(problem, std::string("Coach option \"") + argument +
                               "\" refused: it is -coach, -coach=strict or -coach=strict:N, N a whole number of extra "
                               "commands from 0 to 2147483647.");
        EXPECT_EQ(setting.mode, coach_mode::on);
        EXPECT_EQ(setting.allowed_extra, 5);
    }
    // These lack the exact "-coach" or the "=" after it, so the answer is not_coach, with no
    // refusal: "-coaches" is another word, while "-coach=on" above is a bad coach option.
    for (const char* argument : {"-coaches", "-coach:strict", "coach", "-fps=30"}) {
        coach_setting setting;
        std::string problem;
        EXPECT_EQ(read_coach_option(argument, &setting, &problem), coach_option::not_coach) << argument;
    }
}

} // namespace
