// The command line: block modes, fullscreen and the frame rate, with what each option prints.
#include "app/app.h"
#include "coach/coach.h"
#include "game/game.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Runs parse_command_line on made-up argument lists and compares the status it returns, the text
// it prints and the globals it leaves behind. parse builds the argv and captures stdout, and the
// CommandLine fixture resets shell and game state around each test, because the options act on
// globals that the tests share. Status -1 goes with a start that carries on, status 1 with one
// that ends there. A loop resets again between its cases where a value left by one case could pass
// for the result of the next.
struct parse_result {
    int status;
    std::string output;
};

// Takes the list by value so that it can put the program name in front: the first argument given
// is then argv[1], the number seen in the echoed lines.
parse_result parse(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "morvat-quob");
    std::vector<char*> argv;
    // The pointers lead into the strings' own buffers, so arguments must not grow or be reordered
    // from here until the parser has returned.
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // The closing null is not counted in argc: for {"-fps"} argc is 2 and argv has three entries.
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    const int status = parse_command_line(static_cast<int>(arguments.size()), argv.data());
    // Fetching the text also ends the capture. GoogleTest allows one stdout capture at a time, so
    // the next call of parse depends on this.
    return {status, testing::internal::GetCapturedStdout()};
}

class CommandLine : public ::testing::Test {
protected:
    // Reset before as well as after, so that neither values left by other suites nor an option
    // such as -tgirl tried here reaches a test it does not belong to.
    void SetUp() override
    {
        reset_shell_state();
        reset_game_state();
    }
    void TearDown() override
    {
        reset_shell_state();
        reset_game_state();
    }
};

TEST_F(CommandLine, OtherArgumentsAreEchoedAndIgnored)
{
    // Near misses of real options: wrong case, no equals sign, one character too many. An empty
    // argument is still echoed under its number.
    const parse_result result = parse({"hello", "-FULLSCREEN", "-fps30", "-tgirl2", ""});
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.output, "argv[1]=hello\nargv[2]=-FULLSCREEN\nargv[3]=-fps30\nargv[4]=-tgirl2\nargv[5]=\n");
    EXPECT_EQ(screen_width, 1280);
    EXPECT_EQ(screen_height, 720);
    EXPECT_EQ(window_flags, 0u);
    EXPECT_EQ(fps, 60);
    EXPECT_EQ(block_type, 0);
    EXPECT_EQ(block_type_count, 7);
}

TEST_F(CommandLine, TheCoachIsOnOrStrictAndSaysSo)
{
    parse_result result = parse({"-coach"});
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.output,
              "argv[1]=-coach\nCoach on: every lock's commands and the fewest; retry-block and "
              "show-fewest on their keys (R and G unless the keys file says otherwise).\n");
    EXPECT_EQ(coach_chosen.mode, coach_mode::on);
    // No reset in between: the strict choice has to replace the plain one made above. The T Girl
    // message stands between the two echoes, so each option acts as it is reached.
    result = parse({"-tgirl", "-coach=strict:2"});
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.output,
              "argv[1]=-tgirl\nT Girl mode activated! Only the T blocks will spawn!\n"
              "argv[2]=-coach=strict:2\n"
              "Coach on, strict practice: a block that takes more than 2 extra commands is put back.\n");
    EXPECT_EQ(coach_chosen.mode, coach_mode::strict);
    EXPECT_EQ(coach_chosen.allowed_extra, 2);
}

// A refused coach option ends the program with status 1 at once, said on stdout and stderr, before
// any other option has acted.
TEST_F(CommandLine, ABadCoachOptionEndsWithStatusOne)
{
    // Not a number, below the range, and one above its top, 2147483647.
    for (const char* bad : {"-coach=strict:x", "-coach=strict:-1", "-coach=strict:2147483648"}) {
        const std::string problem = std::string("Coach option \"") + bad +
                                    "\" refused: it is -coach, -coach=strict or -coach=strict:N, N a whole number of "
                                    "extra commands from 0 to 2147483647.\n";
        testing::internal::CaptureStderr();
        // The refused option stands between two others. The output is the refusal alone, without
        // even an echo of argv[1], and the count stays 7 where -tgirl would have made it 1.
        const parse_result result = parse({"-tgirl", bad, "-print-keys"});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), problem);
        EXPECT_EQ(result.status, 1) << bad;
        EXPECT_EQ(result.output, problem);
        EXPECT_EQ(block_type_count, 7);
        EXPECT_EQ(coach_chosen.mode, coach_mode::off);
    }
}

TEST_F(CommandLine, NoArgumentsPrintNothing)
{
    const parse_result result = parse({});
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.output, "");
}

TEST_F(CommandLine, BlockModesInEitherOrder)
{
    const std::string long_boi = "Long Boi mode activated! Only the I blocks will spawn!\n";
    const std::string t_girl = "T Girl mode activated! Only the T blocks will spawn!\n";
    struct mode_case {
        std::vector<std::string> arguments;
        std::string output;
        int32_t type, count;
    };
    // With both options the type ends as 1 in either order: a -longboi after -tgirl prints its
    // message but does not bring the type back to 0.
    const mode_case cases[] = {
        {{"-longboi"}, "argv[1]=-longboi\n" + long_boi, 0, 1},
        {{"-tgirl"}, "argv[1]=-tgirl\n" + t_girl, 1, 1},
        {{"-longboi", "-tgirl"}, "argv[1]=-longboi\n" + long_boi + "argv[2]=-tgirl\n" + t_girl, 1, 1},
        {{"-tgirl", "-longboi"}, "argv[1]=-tgirl\n" + t_girl + "argv[2]=-longboi\n" + long_boi, 1, 1},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        // Back to type 0 and count 7, so that the type 1 left by a -tgirl case cannot be taken for
        // the work of the next.
        reset_game_state();
        const parse_result result = parse(c.arguments);
        EXPECT_EQ(result.status, -1);
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(block_type, c.type);
        EXPECT_EQ(block_type_count, c.count);
    }
}

TEST_F(CommandLine, FullscreenAsksForADesktopWindowOf1920By1080)
{
    const parse_result result = parse({"-fullscreen"});
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.output, "argv[1]=-fullscreen\n");
    EXPECT_EQ(screen_width, 1920);
    EXPECT_EQ(screen_height, 1080);
    EXPECT_EQ(window_flags, static_cast<uint32_t>(SDL_WINDOW_FULLSCREEN_DESKTOP));
}

TEST_F(CommandLine, FpsAloneTellsTheRateAndEndsWithoutReadingFurther)
{
    // The two options behind -fps are neither echoed nor carried out, hence 7 block types and a
    // width of 1280.
    const parse_result alone = parse({"-fps", "-tgirl", "-fullscreen"});
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.output, "argv[1]=-fps\nDefault fps is 60\n");
    EXPECT_EQ(block_type_count, 7);
    EXPECT_EQ(screen_width, 1280);

    // The rate told is the one in force at that point, so an earlier -fps=30 turns the 60 into 30.
    const parse_result after_change = parse({"-fps=30", "-fps"});
    EXPECT_EQ(after_change.status, 1);
    EXPECT_EQ(after_change.output,
              "argv[1]=-fps=30\nChanging fps:\nfps is now set to 30\nargv[2]=-fps\nDefault fps is 30\n");
}

TEST_F(CommandLine, FpsValues)
{
    struct fps_case {
        const char* argument;
        int32_t fps;
        const char* after_echo;
    };
    // A leading number is enough: "12abc" gives 12, and a plus sign or a space in front is
    // accepted. "abc" and an empty value both leave 60, but only the empty one prints that the
    // rate is set.
    const fps_case cases[] = {
        {"-fps=30", 30, "Changing fps:\nfps is now set to 30\n"},
        {"-fps=abc", 60, "Changing fps:\n"},
        {"-fps=", 60, "Changing fps:\nfps is now set to 60\n"},
        {"-fps=12abc", 12, "Changing fps:\nfps is now set to 12\n"},
        {"-fps=+7", 7, "Changing fps:\nfps is now set to 7\n"},
        {"-fps= 25", 25, "Changing fps:\nfps is now set to 25\n"},
        {"-fps=2000", 2000, "Changing fps:\nfps is now set to 2000\n"},
        {"-fps=2147483647", INT32_MAX, "Changing fps:\nfps is now set to 2147483647\n"},
    };
    for (const fps_case& c : cases) {
        SCOPED_TRACE(c.argument);
        // Without this the "abc" case would find the 30 of the case before it instead of 60.
        reset_shell_state();
        const parse_result result = parse({c.argument});
        EXPECT_EQ(result.status, -1);
        EXPECT_EQ(result.output, "argv[1]=" + std::string(c.argument) + "\n" + c.after_echo);
        EXPECT_EQ(fps, c.fps);
    }
}

TEST_F(CommandLine, FpsOutsideOneToIntMaxIsRefusedAndTheRateStays)
{
    // Zero in two spellings, negatives down to the lowest 32-bit value, one more than INT32_MAX,
    // and a number far beyond 32 bits.
    for (const char* value : {"0", "-5", "-0", "99999999999", "2147483648", "-2147483648"}) {
        SCOPED_TRACE(value);
        reset_shell_state();
        const std::string argument = std::string("-fps=") + value;
        // Setting 30 first tells a rate that stays from one that falls back to the default 60.
        const parse_result result = parse({"-fps=30", argument});
        EXPECT_EQ(result.status, -1);
        EXPECT_EQ(fps, 30);
        const std::string echo = "argv[2]=" + argument + "\nChanging fps:\n";
        ASSERT_NE(result.output.find(echo), std::string::npos) << result.output;
        // Only the text after the second echo counts, because the accepted -fps=30 has already
        // printed "fps is now set to", which the last check forbids.
        const std::string said = result.output.substr(result.output.find(echo) + echo.size());
        EXPECT_NE(said.find("fps value \"" + std::string(value) + "\" refused"), std::string::npos) << said;
        EXPECT_NE(said.find("fps stays 30"), std::string::npos) << said;
        EXPECT_EQ(said.find("fps is now set to"), std::string::npos) << said;
    }
}

TEST_F(CommandLine, FpsOf2000GivesAFrameDelayOfZero)
{
    // At 2000 frames a second a frame lasts half a millisecond, which is 0 in whole milliseconds.
    // At the default 60 it lasts 16.67, which gives 16.
    parse({"-fps=2000"});
    testing::internal::CaptureStdout();
    set_up_game_loop();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(frame_delay_ms, 0);

    // Brings the rate back to 60 for the second half.
    reset_shell_state();
    testing::internal::CaptureStdout();
    set_up_game_loop();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(frame_delay_ms, 16);
}

} // namespace
