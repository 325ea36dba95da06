// One reader for the tools' command lines (morvat-replay, morvat-view, morvat-solve), so that
// they read their options alike and word their usage errors alike. Options act left to right;
// an option's value is the argument after it, whatever that starts with; an argument that is
// none of a tool's options is an unknown option when it starts with '-' and has more after it
// ("-" alone is a name), and the tool's operand (its FILE) otherwise. A usage error is told as
//
//   PROGRAM: PROBLEM
//   usage: PROGRAM ...          (the tool's usage lines)
//
// and the tool ends with status 2. The problems worded here, the same in every tool:
//
//   unknown option "-fast"
//   -every needs a number of locks from 1 up            (nothing after -every)
//   -every needs a number of locks from 1 up, not "0"   (a value it refuses)
//   no FILE given
//   one FILE only, not also "b.log"
//   -o "a.log" is the same file as FILE "a.log", which it would replace
//
// The game's own command line is read its own way (app/command_line.cpp): it echoes every
// argument and refuses none.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

constexpr int usage_status = 2;

// Where usage errors are told; nullptr for stderr. (The command line's fuzz target reads them.)
extern std::FILE* usage_output;

// A tool's name and usage lines: the two ends of every usage error it tells.
struct tool_usage {
    const char* program; // "morvat-replay"
    const char* lines;   // "usage: morvat-replay ...\n", every line ended
};

// Tells "PROGRAM: PROBLEM" and the usage lines; returns usage_status.
int usage_error(const tool_usage& tool, const std::string& problem);

// An output that is an input by identity would replace what it is made from: "OPTION "OUTPUT"
// is the same file as WHAT "INPUT", which it would replace". Returns usage_status.
int refuse_output_onto_input(const tool_usage& tool, const char* option, const char* output, const char* what,
                             const char* input);

// A command line, read one argument at a time.
struct option_reader {
    tool_usage tool;
    int argc;
    char** argv;
    int next = 1;                   // the argument to read next (argv[0] is the program)
    const char* argument = nullptr; // the argument read last: the option a value belongs to
    int status = 0;                 // usage_status once a usage error has been told
};

// A problem with the argument just read that the tool words itself, told as every usage error
// is; the reading ends there.
void refuse_argument(option_reader* reader, const std::string& problem);

// The next argument; nullptr at the end, and once a usage error has been told.
const char* next_argument(option_reader* reader);

// The value of the option just read: the argument after it. nullptr when there is none, after
// "OPTION needs WHAT".
const char* option_value(option_reader* reader, const char* what);

constexpr long long no_upper_limit = LLONG_MAX;

// A whole number from `low` to `high` (common/whole_number.h) as the value of the option just
// read: true with it in *value; false after "OPTION needs WHAT from LOW to HIGH", followed by
// ", not "TEXT"" for a value it refuses. Without an upper limit the range is "from LOW up",
// and from 0 up it is not said at all ("-at needs a number of bytes").
bool whole_number_value(option_reader* reader, const char* what, long long low, long long high, long long* value);

// "OPTION needs WHAT, not "TEXT"": a value of the option just read that the tool refuses itself.
void refuse_value(option_reader* reader, const std::string& what, const char* text);

// Which values of -fps=N are refused ("-fps= needs frames a second from 1 to 2147483647, not
// "0""). The value is read as the game reads it (common/fps_option.h): "-fps=12abc" is 12.
enum class fps_refusal {
    as_by_the_game,   // what the game refuses: 0, negatives, beyond a 32-bit int; the rest of
                      // what it leaves alone ("-fps=", "-fps=abc") leaves *fps alone too
    all_but_a_number, // everything that does not start with a frame rate
};

// Reads the argument just read as -fps=N into *fps; false when it is no -fps= option.
bool read_fps_argument(option_reader* reader, fps_refusal refusal, int32_t* fps);

// For an argument that none of the tool's options took: true, after "unknown option "ARG"",
// when it looks like an option.
bool refuse_unknown_option(option_reader* reader);

// The argument just read as the tool's one operand WHAT ("FILE") into *operand; "one WHAT only,
// not also "ARG"" when *operand is set already.
void read_operand(option_reader* reader, const char* what, const char** operand);

// After the last argument: "no WHAT given" when `operand` is missing and nothing was told yet.
void require_operand(option_reader* reader, const char* what, const char* operand);
