// morvat-solve's command line: the options, their values and the combinations refused.
#include "solve/solve_options.h"
#include "common/option_reader.h"
#include "common/output_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns the command line into one solve_options, or into an exit status when it cannot be used.
// The reading loop offers each argument to the block options, the flags and the valued options in
// turn, and what none of them takes becomes the command and then its file. Problems met on the way
// are kept in the reader's status. Only when that is still 0 are the options checked against each
// other, since some are refused with one command and accepted with another. The block options pass
// through the game's globals and are copied into the result last, for pc and build.
constexpr int most_blocks = 30;            // -max-blocks K goes up to this
constexpr int most_answers = 1000;         // -all N goes up to this
constexpr int most_threads = 64;           // -threads N goes up to this
// In a clock that counts 64-bit nanoseconds this is 1e18, under the limit of about 9.2e18, so the
// later conversion to a clock duration does not overflow.
constexpr double longest_time_limit = 1e9; // seconds, about 31 years: the clock's durations hold it

// The forms show which options each command takes; a change to check_combination or
// check_par_combination has to be made here too.
constexpr tool_usage solve_usage = {
    "morvat-solve",
    "usage: morvat-solve [-longboi] [-tgirl] [-at N] [-max-blocks K] [-time-limit S] [-all N] [-no-hold] [-no-up]\n"
    "                    [-threads N] [-link] [-link-base URL] [-o OUT] pc FILE\n"
    "       morvat-solve [-longboi] [-tgirl] [-max-blocks K] [-time-limit S] [-all N] [-no-hold] [-no-up] [-clears]\n"
    "                    [-threads N] [-link] [-link-base URL] [-o OUT] build TARGET\n"
    "       morvat-solve [-max-blocks K] [-time-limit S] [-all N] [-threads N] [-link] [-link-base URL] [-o OUT]\n"
    "                    par FILE\n"};

// The limits and defaults are written out as digits, so a change to the constants above or to the
// defaults in solve_options has to be repeated here by hand.
constexpr const char* help_text =
    "Finds the move log with the fewest blocks, then the fewest bytes, that clears the playfield\n"
    "(pc: from the end of FILE, or from its first N bytes) or builds the stack TARGET (20 rows of\n"
    "10: . empty, # any block, + filled or empty, I T Z J O L S that block), or proves the par of the\n"
    "puzzle FILE (par: its goal from the end of its start, within its limits). The answer goes to\n"
    "stdout, a summary to stderr.\n"
    "  -longboi, -tgirl   the block options the log was played with\n"
    "  -at N              pc: search from the first N bytes of FILE\n"
    "  -max-blocks K      lock at most K blocks, 1 to 30 (default 10; par: where the puzzle says none)\n"
    "  -time-limit S      stop after S seconds on the clock on the wall (above 0, at most 1000000000)\n"
    "  -all N             print up to N answers with the fewest blocks, fewest bytes first (1 to 1000)\n"
    "  -no-hold, -no-up   answers without C, without W\n"
    "  -clears            build: rows may be cleared on the way\n"
    "  -threads N         search on N threads (default: one a core)\n"
    "  -link              print each answer as a link to the viewer page, view.html#log=...&at=N\n"
    "  -link-base URL     the same, with view.html at URL\n"
    "  -o OUT             write the whole log to OUT: FILE's first bytes, then the answer; par: the\n"
    "                     puzzle with its par (or best) line, which may go back to FILE itself\n"
    "Exit status: 0 answered, 1 a file failed, 2 usage, 3 no answer exists, 4 out of time or stopped.\n";

} // namespace

int solve_usage_error(const std::string& problem)
{
    return usage_error(solve_usage, problem);
}

namespace {

bool read_seconds(const char* text, double* value)
{
    char* end = nullptr;
    // strtod reports a number out of range through errno but leaves errno alone on success, so an
    // old error would otherwise refuse a good value.
    errno = 0;
    *value = std::strtod(text, &end);
    // Each test stops a different input: "1e999" sets errno, "abc" leaves end at the start, "5s"
    // stops before the end of the text. "inf" fails the upper limit, and "nan" fails because every
    // comparison with it is false.
    return errno == 0 && end != text && *end == '\0' && *value > 0 && *value <= longest_time_limit;
}

// A whole number from 1 to `high` as the option's value, into *count.
void read_count(option_reader* reader, const char* what, long long high, int* count)
{
    // A refused value leaves *count at its default. As the range starts at 1, a thread count of 0
    // can only mean that the option was not given.
    long long number = 0;
    if (whole_number_value(reader, what, 1, high, &number)) {
        *count = static_cast<int>(number);
    }
}

// A link to the viewer page is text in an address: no space, no '#', no quote.
bool sound_link_base(const std::string& base)
{
    // A '#' in the base would end the page's address early, as the link adds its own "#log=" after
    // it. An empty base is refused because link_to reads an empty link_base as none given.
    return !base.empty() && base.find_first_of(" \t\r\n#\"'<>") == std::string::npos;
}

// -link-base URL: an address for -link's links.
void read_link_base(option_reader* reader, solve_options* chosen)
{
    constexpr const char* what = "an address without spaces, '#' or quotes";
    const char* value = option_value(reader, what);
    if (value == nullptr) {
        return;
    }
    if (!sound_link_base(value)) {
        refuse_value(reader, what, value);
        return;
    }
    // Stored only once checked. Giving a base also turns links on, so -link need not be given with
    // it.
    chosen->link_base = value;
    chosen->link = true;
}

void read_time_limit(option_reader* reader, double* time_limit)
{
    constexpr const char* what = "a number of seconds above 0 and at most 1000000000";
    const char* value = option_value(reader, what);
    if (value != nullptr && !read_seconds(value, time_limit)) {
        refuse_value(reader, what, value);
    }
}

// The options that take a value; false when `name` is none of them.
bool read_valued_option(option_reader* reader, const std::string& name, solve_options* chosen)
{
    if (name == "-o") {
        chosen->output = option_value(reader, "a file name");
    } else if (name == "-at") {
        // A separate flag is needed because 0 is a valid position: "-at 0" searches from a new
        // game, while no -at reads the whole log.
        chosen->at_given = whole_number_value(reader, "a number of bytes", 0, no_upper_limit, &chosen->at);
    } else if (name == "-max-blocks") {
        read_count(reader, "a number of blocks", most_blocks, &chosen->max_blocks);
    } else if (name == "-all") {
        read_count(reader, "a number of answers", most_answers, &chosen->answers);
    } else if (name == "-threads") {
        read_count(reader, "a number of threads", most_threads, &chosen->threads);
    } else if (name == "-link-base") {
        read_link_base(reader, chosen);
    } else if (name == "-time-limit") {
        read_time_limit(reader, &chosen->time_limit);
    } else {
        return false;
    }
    // True even when the value was refused: the name was recognised, so the argument must not go
    // on to be taken as an unknown option or as the command.
    return true;
}

// The options without a value; false when `argument` is none of them.
bool read_flag(const std::string& argument, solve_options* chosen)
{
    // Picks the member to set, or null when the argument is no flag, so one assignment below
    // serves all four.
    bool* flag = argument == "-no-hold"  ? &chosen->no_hold
                 : argument == "-no-up"  ? &chosen->no_up
                 : argument == "-clears" ? &chosen->clears
                 : argument == "-link"   ? &chosen->link
                                         : nullptr;
    if (flag != nullptr) {
        *flag = true;
    }
    return flag != nullptr;
}

// The command must be set already, as strcmp cannot take null; after read_solve_options has
// returned 0 it is.
bool is_command(const solve_options& chosen, const char* command)
{
    return std::strcmp(chosen.command, command) == 0;
}

} // namespace

bool is_pc(const solve_options& chosen)
{
    return is_command(chosen, "pc");
}

bool is_par(const solve_options& chosen)
{
    return is_command(chosen, "par");
}

namespace {

// What the command reads: pc a FILE, build a TARGET, par a puzzle FILE.
const char* operand_of(const solve_options& chosen)
{
    return is_command(chosen, "build") ? "TARGET" : "FILE";
}

// The command comes first, then its FILE or TARGET.
void read_solve_operand(option_reader* reader, const char* argument, solve_options* chosen)
{
    // With "build stack.txt", the first argument finds no command and becomes it; the second finds
    // "build" and is read as TARGET.
    if (chosen->command != nullptr) {
        read_operand(reader, operand_of(*chosen), &chosen->input);
    } else if (std::strcmp(argument, "pc") != 0 && std::strcmp(argument, "build") != 0 &&
               std::strcmp(argument, "par") != 0) {
        refuse_argument(reader, std::string("unknown command \"") + argument + "\": it is pc, build or par");
    } else {
        // Keeps the pointer, not a copy, so the argument's text must outlive *chosen.
        chosen->command = argument;
    }
}

// A puzzle says its blocks, its limits and where it starts: the options that would say it
// again are refused with par.
int check_par_combination(const solve_options& chosen)
{
    const std::pair<bool, const char*> said_by_the_puzzle[] = {
        {block_type_count != block_type_total, "-longboi and -tgirl are for pc and build: a puzzle names its blocks"},
        {chosen.at_given, "-at is for pc: a puzzle begins where its start ends"},
        {chosen.no_hold, "-no-hold is for pc and build: a puzzle says \"hold: no\""},
        {chosen.no_up, "-no-up is for pc and build: a puzzle says \"up: no\""},
        {chosen.clears, "-clears is for build: a puzzle says \"clears: yes\""},
    };
    // The first row that applies is the one reported: -no-hold with -at names only -at.
    for (const auto& [given, problem] : said_by_the_puzzle) {
        if (given) {
            return solve_usage_error(problem);
        }
    }
    return 0;
}

int check_combination(solve_options* chosen)
{
    // Leaves before the block options are copied below; solve_par fills first_type and type_count
    // from the puzzle instead.
    if (is_par(*chosen)) {
        return check_par_combination(*chosen); // OUT may be FILE: the puzzle is read whole first
    }
    if (chosen->at_given && !is_pc(*chosen)) {
        return solve_usage_error("-at is for pc: build starts from a new game");
    }
    if (chosen->clears && is_pc(*chosen)) {
        return solve_usage_error("-clears is for build: a perfect clear clears rows anyway");
    }
    // An output that is the input would lose the input: refused before anything is written.
    if (chosen->output != nullptr && same_file(chosen->output, chosen->input)) {
        return refuse_output_onto_input(solve_usage, "-o", chosen->output, operand_of(*chosen), chosen->input);
    }
    // apply_block_option left its choice in the game's globals. Copying it after the whole line is
    // read lets the block options stand before or after the command.
    chosen->first_type = block_type;
    chosen->type_count = block_type_count;
    return 0;
}

bool asks_for_help(const char* argument)
{
    return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0;
}

} // namespace

int read_solve_options(int argc, char** argv, solve_options* chosen)
{
    option_reader reader{solve_usage, argc, argv};
    while (const char* argument = next_argument(&reader)) {
        if (asks_for_help(argument)) {
            std::printf("%s\n%s", solve_usage.lines, help_text);
            return -1;
        }
        // The order matters: && stops at the first reader that takes the argument, and
        // read_valued_option also uses up the value after it. In "-max-blocks 5 pc a.log" the 5 is
        // therefore never seen as a command.
        if (apply_block_option(argument) == block_option::none && !read_flag(argument, chosen) &&
            !read_valued_option(&reader, argument, chosen) && !refuse_unknown_option(&reader)) {
            read_solve_operand(&reader, argument, chosen);
        }
    }
    require_operand(&reader, "command", chosen->command);
    // The operand's name in the message depends on the command, so without a command only the
    // command is asked for.
    if (chosen->command != nullptr) {
        require_operand(&reader, operand_of(*chosen), chosen->input);
    }
    // The combination checks compare the command and the input file, so they run only when both
    // were given and nothing was refused.
    return reader.status != 0 ? reader.status : check_combination(chosen);
}
