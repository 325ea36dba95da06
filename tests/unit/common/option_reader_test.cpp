// The tools' option reader: options left to right, values, operands, and every usage error in
// the one voice, told once, with the usage after it.
#include "common/option_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace {

// The name is spelled out again in told(), so the two must change together. The usage lines are
// shared, and may be reworded here alone.
constexpr tool_usage test_usage = {"morvat-test", "usage: morvat-test [-x] [-o OUT] [-n N] [-at N] FILE\n"};

// What a tool made of the reader would take from its command line.
struct test_choices {
    // These starting values are what a reading leaves when an option is absent or refused. The fps
    // cases rely on 60 to see that nothing was taken, and a null file is how require_operand knows
    // that no operand came.
    int flags = 0;
    const char* output = nullptr;
    long long number = 5;
    long long at = 0;
    long long every = 1;
    int32_t fps = 60;
    const char* file = nullptr;
};

struct reading {
    int status;
    std::string told; // on stderr
    test_choices chosen;
};

// A tool's loop, as morvat-replay's: its options, then unknown options, then its one FILE.
reading read(std::vector<std::string> given, fps_refusal refusal = fps_refusal::as_by_the_game)
{
    // The choices point into the arguments, as a tool's into its argv: they live to the end.
    static std::list<std::vector<std::string>> every_command_line;
    // A list never moves its elements as it grows, and this one is static, so the output and file
    // pointers in an earlier reading stay good after later calls.
    std::vector<std::string>& arguments = every_command_line.emplace_back(std::move(given));
    // The program's name goes in before any pointer is taken: inserting at the front shifts the
    // strings and may reallocate them, which would leave pointers in argv dangling.
    arguments.insert(arguments.begin(), "morvat-test");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // A null ends argv as it does for main. It is not counted in the size handed to the reader.
    argv.push_back(nullptr);
    option_reader reader{test_usage, static_cast<int>(arguments.size()), argv.data()};
    test_choices chosen;
    // Capturing starts before the loop because problems are told while the arguments are read.
    // Nothing returns early between here and GetCapturedStderr, which must end the capture before
    // another can begin.
    testing::internal::CaptureStderr();
    while (const char* argument = next_argument(&reader)) {
        if (std::strcmp(argument, "-x") == 0) {
            chosen.flags++;
        } else if (std::strcmp(argument, "-o") == 0) {
            chosen.output = option_value(&reader, "a file name");
        } else if (std::strcmp(argument, "-n") == 0) {
            whole_number_value(&reader, "a number", 1, 9, &chosen.number);
        } else if (std::strcmp(argument, "-at") == 0) {
            whole_number_value(&reader, "a number of bytes", 0, no_upper_limit, &chosen.at);
        } else if (std::strcmp(argument, "-every") == 0) {
            whole_number_value(&reader, "a number of locks", 1, no_upper_limit, &chosen.every);
        } else if (!read_fps_argument(&reader, refusal, &chosen.fps) && !refuse_unknown_option(&reader)) {
            // The order of the tests matters: the fps reader gets its turn before the
            // unknown-option check, which would otherwise refuse "-fps=30". What neither of them
            // takes is an operand, "-" included.
            read_operand(&reader, "FILE", &chosen.file);
        }
    }
    // This runs even when a problem ended the loop early. For "-fast f" the reading stops before f
    // and file is still null, yet only the unknown option may be told, so the call has to stay
    // silent after an earlier problem.
    require_operand(&reader, "FILE", chosen.file);
    return {reader.status, testing::internal::GetCapturedStderr(), chosen};
}

std::string told(const std::string& problem)
{
    return "morvat-test: " + problem + "\n" + test_usage.lines;
}

TEST(OptionReader, OptionsActLeftToRightAndAValueIsTheNextArgumentWhateverItIs)
{
    const reading r = read({"-x", "-n", "3", "-o", "-x", "-", "-n", "7", "-x", "-fps=30"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.told, "");
    EXPECT_EQ(r.chosen.flags, 2); // "-x" after -o was -o's value
    EXPECT_STREQ(r.chosen.output, "-x");
    EXPECT_EQ(r.chosen.number, 7);    // the later -n wins
    EXPECT_STREQ(r.chosen.file, "-"); // "-" alone is a name, not an option
    EXPECT_EQ(r.chosen.fps, 30);
}

struct refused_line {
    std::vector<std::string> arguments;
    std::string problem;
};

TEST(OptionReader, EveryUsageErrorIsOneProblemInTheOneVoiceThenTheUsage)
{
    // A missing value gets the bare need, and a wrong one is quoted after "not". The range is
    // worded by its limits: "from 1 to 9" with both, "from 1 up" without an upper one, and nothing
    // for 0 with no upper limit. 9223372036854775808 is one more than a long long holds.
    const refused_line cases[] = {
        {{"-fast", "f"}, "unknown option \"-fast\""},
        {{"-fps", "f"}, "unknown option \"-fps\""},
        {{"f", "-o"}, "-o needs a file name"},
        {{"f", "-n"}, "-n needs a number from 1 to 9"},
        {{"-n", "0", "f"}, "-n needs a number from 1 to 9, not \"0\""},
        {{"-n", "10", "f"}, "-n needs a number from 1 to 9, not \"10\""},
        {{"-n", "+3", "f"}, "-n needs a number from 1 to 9, not \"+3\""},
        {{"-n", "3 ", "f"}, "-n needs a number from 1 to 9, not \"3 \""},
        {{"-n", "", "f"}, "-n needs a number from 1 to 9, not \"\""},
        {{"-at", "-1", "f"}, "-at needs a number of bytes, not \"-1\""},
        {{"-at", "9223372036854775808", "f"}, "-at needs a number of bytes, not \"9223372036854775808\""},
        {{"f", "-every"}, "-every needs a number of locks from 1 up"},
        {{"-every", "0", "f"}, "-every needs a number of locks from 1 up, not \"0\""},
        {{"-fps=0", "f"}, "-fps= needs frames a second from 1 to 2147483647, not \"0\""},
        {{"-fps=-30", "f"}, "-fps= needs frames a second from 1 to 2147483647, not \"-30\""},
        {{"-fps=2147483648", "f"}, "-fps= needs frames a second from 1 to 2147483647, not \"2147483648\""},
        {{"a", "b", "c"}, "one FILE only, not also \"b\""},
        {{}, "no FILE given"},
        {{"-x"}, "no FILE given"},
    };
    for (const refused_line& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const reading r = read(c.arguments);
        EXPECT_EQ(r.status, usage_status);
        EXPECT_EQ(r.told, told(c.problem)); // told once: the first problem ends the reading
    }
}

TEST(OptionReader, TheReadingStopsAtTheFirstProblem)
{
    // The first -n gives 4, then "-fast" ends the reading, so the 6 and the -x after it have no
    // effect. No FILE was given either, but that is not told as a second problem.
    const reading r = read({"-n", "4", "-fast", "-n", "6", "-x"});
    EXPECT_EQ(r.told, told("unknown option \"-fast\""));
    EXPECT_EQ(r.chosen.number, 4);
    EXPECT_EQ(r.chosen.flags, 0);
}

TEST(OptionReader, FpsIsReadAsTheGameReadsItAndRefusedAsTheToolSays)
{
    struct fps_case {
        const char* argument;
        fps_refusal refusal;
        int status;
        int32_t fps;
    };
    // The two refusals differ only where no number can be read: "-fps=" and "-fps=abc" keep 60
    // with status 0 as the game has it, and are usage errors under all_but_a_number. Both take the
    // 12 from "12abc".
    const fps_case cases[] = {
        {"-fps=12abc", fps_refusal::as_by_the_game, 0, 12},   {"-fps= 24", fps_refusal::as_by_the_game, 0, 24},
        {"-fps=", fps_refusal::as_by_the_game, 0, 60},        {"-fps=abc", fps_refusal::as_by_the_game, 0, 60},
        {"-fps=12abc", fps_refusal::all_but_a_number, 0, 12}, {"-fps=", fps_refusal::all_but_a_number, 2, 60},
        {"-fps=abc", fps_refusal::all_but_a_number, 2, 60},   {"-fps=0", fps_refusal::all_but_a_number, 2, 60},
    };
    for (const fps_case& c : cases) {
        SCOPED_TRACE(c.argument);
        const reading r = read({c.argument, "f"}, c.refusal);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.chosen.fps, c.fps);
        // Skipping the five characters of "-fps=" leaves the value as the message quotes it: "abc"
        // from "-fps=abc", and nothing from "-fps=".
        const std::string value = c.argument + std::strlen("-fps=");
        EXPECT_EQ(r.told,
                  c.status == 0 ? "" : told("-fps= needs frames a second from 1 to 2147483647, not \"" + value + "\""));
    }
}

TEST(OptionReader, ProblemsOutsideTheReadingAreToldInTheSameVoice)
{
    // No reader is involved here: both calls write to the one capture, so the expected text is two
    // whole messages in call order, each with its own usage lines.
    testing::internal::CaptureStderr();
    EXPECT_EQ(refuse_output_onto_input(test_usage, "-o", "b.log", "FILE", "a.log"), usage_status);
    EXPECT_EQ(usage_error(test_usage, "-at 9 is beyond the end"), usage_status);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              told("-o \"b.log\" is the same file as FILE \"a.log\", which it would replace") +
                  told("-at 9 is beyond the end"));
}

} // namespace
