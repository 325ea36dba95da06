// The tools' command lines, read alike and refused in one voice.
#include "common/option_reader.h"
#include "common/fps_option.h"
#include "common/whole_number.h"

#include <cstring>

// Walks argv through one shared option_reader: next_argument makes an argument current, and the
// other calls test it, take its value or store it as the operand. Every refusal made through the
// reader ends in refuse_argument, which prints the problem and sets the status. That status makes
// next_argument return nullptr, so a caller's loop stops at the first error, and require_operand
// adds no second one.
std::FILE* usage_output;

namespace {

std::string quoted(const char* text)
{
    return std::string("\"") + text + "\"";
}

void refuse_option_value(option_reader* reader, const char* option, const std::string& what, const char* text)
{
    refuse_argument(reader, std::string(option) + " needs " + what + ", not " + quoted(text));
}

// "a number of locks from 1 up", "milliseconds from 10 to 655350", "a number of bytes".
std::string with_range(const char* what, long long low, long long high)
{
    if (high == no_upper_limit) {
        return low == 0 ? what : what + (" from " + std::to_string(low) + " up");
    }
    return what + (" from " + std::to_string(low) + " to " + std::to_string(high));
}

constexpr const char fps_prefix[] = "-fps=";
// sizeof counts the ending zero too: 6 - 1 = 5 characters to compare and skip.
constexpr size_t fps_prefix_length = sizeof fps_prefix - 1;

bool refused(fps_refusal refusal, fps_reading reading)
{
    switch (refusal) {
    case fps_refusal::as_by_the_game:
        return reading == fps_reading::out_of_range;
    // "-fps=abc" is refused here but passes the case above.
    case fps_refusal::all_but_a_number:
        return reading != fps_reading::number;
    }
    return true;
}

} // namespace

int usage_error(const tool_usage& tool, const std::string& problem)
{
    std::FILE* stream = usage_output != nullptr ? usage_output : stderr;
    std::fprintf(stream, "%s: %s\n%s", tool.program, problem.c_str(), tool.lines);
    return usage_status;
}

int refuse_output_onto_input(const tool_usage& tool, const char* option, const char* output, const char* what,
                             const char* input)
{
    return usage_error(tool, std::string(option) + " " + quoted(output) + " is the same file as " + what + " " +
                                 quoted(input) + ", which it would replace");
}

void refuse_argument(option_reader* reader, const std::string& problem)
{
    reader->status = usage_error(reader->tool, problem);
}

const char* next_argument(option_reader* reader)
{
    if (reader->status != 0 || reader->next >= reader->argc) {
        return nullptr;
    }
    // Stays the current argument while option_value moves `next` on, so that a later refusal can
    // still name the option.
    reader->argument = reader->argv[reader->next++];
    return reader->argument;
}

const char* option_value(option_reader* reader, const char* what)
{
    // With nothing left, `next` stays put and the message names the option alone.
    if (reader->next >= reader->argc) {
        refuse_argument(reader, std::string(reader->argument) + " needs " + what);
        return nullptr;
    }
    return reader->argv[reader->next++];
}

bool whole_number_value(option_reader* reader, const char* what, long long low, long long high, long long* value)
{
    // Worded before the value is read, because a missing value and a refused one are told with the
    // same range.
    const std::string needed = with_range(what, low, high);
    const char* text = option_value(reader, needed.c_str());
    if (text == nullptr) {
        return false;
    }
    long long number = 0;
    // *value is written only after these checks pass, so a refusal leaves the caller's default as
    // it was.
    if (!read_whole_number(text, &number) || number < low || number > high) {
        refuse_value(reader, needed, text);
        return false;
    }
    *value = number;
    return true;
}

void refuse_value(option_reader* reader, const std::string& what, const char* text)
{
    refuse_option_value(reader, reader->argument, what, text);
}

bool read_fps_argument(option_reader* reader, fps_refusal refusal, int32_t* fps)
{
    if (std::strncmp(reader->argument, fps_prefix, fps_prefix_length) != 0) {
        return false;
    }
    const char* text = reader->argument + fps_prefix_length;
    int32_t value = 0;
    const fps_reading reading = read_fps_value(text, &value);
    if (refused(refusal, reading)) {
        refuse_option_value(reader, fps_prefix, with_range("frames a second", 1, INT32_MAX), text);
    } else if (reading == fps_reading::number) {
        *fps = value;
    }
    // True even for a refused or ignored value: the argument was an -fps= option, so the caller
    // must not go on to try it as an unknown option or operand.
    return true;
}

bool refuse_unknown_option(option_reader* reader)
{
    const char* argument = reader->argument;
    // An empty argument fails the first test, so argument[1] is never read past its end.
    if (argument[0] != '-' || argument[1] == '\0') {
        return false;
    }
    refuse_argument(reader, "unknown option " + quoted(argument));
    return true;
}

void read_operand(option_reader* reader, const char* what, const char** operand)
{
    // The operand doubles as the "already given" mark, so the caller must start it at nullptr. It
    // points into argv and is not a copy.
    if (*operand != nullptr) {
        refuse_argument(reader, std::string("one ") + what + " only, not also " + quoted(reader->argument));
        return;
    }
    *operand = reader->argument;
}

void require_operand(option_reader* reader, const char* what, const char* operand)
{
    // After an earlier error the reading stopped short, so a missing operand may just not have
    // been reached.
    if (reader->status == 0 && operand == nullptr) {
        refuse_argument(reader, std::string("no ") + what + " given");
    }
}
