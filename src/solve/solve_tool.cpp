// morvat-solve: answers with a move log. "pc" finds the perfect clear (the playfield empty right
// after a lock) with the fewest blocks, then the fewest bytes, from a position of a log; "build"
// finds the log that builds a given stack from the start of a game. Every answer is carried out
// by the rules before it is printed.
//
//   morvat-solve [-longboi] [-tgirl] [-at N] [-max-blocks K] [-time-limit S] [-o OUT] pc FILE
//   morvat-solve [-longboi] [-tgirl] [-max-blocks K] [-time-limit S] [-o OUT] build TARGET
#include "solve/solve_tool.h"
#include "game/game.h"
#include "input/input.h"
#include "solve/search.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr int most_blocks = 30; // -max-blocks K goes up to this

struct options {
    const char* command = nullptr; // "pc" or "build"
    const char* input = nullptr;   // FILE or TARGET
    const char* output = nullptr;  // -o
    bool at_given = false;
    long long at = 0;
    int max_blocks = 10;
    double time_limit = 0; // seconds; 0 for none
    int32_t first_type = 0;
    int32_t type_count = block_type_total;
};

constexpr const char* usage_text =
    "usage: morvat-solve [-longboi] [-tgirl] [-at N] [-max-blocks K] [-time-limit S] [-o OUT] pc FILE\n"
    "       morvat-solve [-longboi] [-tgirl] [-max-blocks K] [-time-limit S] [-o OUT] build TARGET\n";

int usage(const std::string& problem)
{
    std::fprintf(stderr, "morvat-solve: %s\n%s", problem.c_str(), usage_text);
    return 2;
}

bool read_whole_number(const char* text, long long* value)
{
    if (*text < '0' || *text > '9') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    *value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0';
}

bool read_seconds(const char* text, double* value)
{
    char* end = nullptr;
    errno = 0;
    *value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && *value > 0 && *value < 1e9;
}

// The value of option argv[*i]; a usage error (status 2 in *status) when there is none or it
// does not read.
int read_valued_option(int argc, char** argv, int* i, options* chosen, bool* known)
{
    const char* name = argv[*i];
    *known = std::strcmp(name, "-o") == 0 || std::strcmp(name, "-at") == 0 || std::strcmp(name, "-max-blocks") == 0 ||
             std::strcmp(name, "-time-limit") == 0;
    if (!*known) {
        return 0;
    }
    if (*i + 1 >= argc) {
        return usage(std::string(name) + " needs a value");
    }
    const char* value = argv[++*i];
    long long number = 0;
    if (std::strcmp(name, "-o") == 0) {
        chosen->output = value;
    } else if (std::strcmp(name, "-at") == 0) {
        if (!read_whole_number(value, &chosen->at)) {
            return usage(std::string("-at needs a number of bytes, not \"") + value + "\"");
        }
        chosen->at_given = true;
    } else if (std::strcmp(name, "-max-blocks") == 0) {
        if (!read_whole_number(value, &number) || number < 1 || number > most_blocks) {
            return usage(std::string("-max-blocks needs a number of blocks from 1 to 30, not \"") + value + "\"");
        }
        chosen->max_blocks = static_cast<int>(number);
    } else if (!read_seconds(value, &chosen->time_limit)) {
        return usage(std::string("-time-limit needs a number of seconds above 0, not \"") + value + "\"");
    }
    return 0;
}

int read_options(int argc, char** argv, options* chosen)
{
    for (int i = 1; i < argc; i++) {
        const char* argument = argv[i];
        if (apply_block_option(argument) != block_option::none) {
            continue;
        }
        bool known = false;
        if (const int status = read_valued_option(argc, argv, &i, chosen, &known)) {
            return status;
        }
        if (known) {
            continue;
        }
        if (argument[0] == '-' && argument[1] != '\0') {
            return usage(std::string("unknown option \"") + argument + "\"");
        }
        if (chosen->command == nullptr) {
            if (std::strcmp(argument, "pc") != 0 && std::strcmp(argument, "build") != 0) {
                return usage(std::string("unknown command \"") + argument + "\": it is pc or build");
            }
            chosen->command = argument;
        } else if (chosen->input == nullptr) {
            chosen->input = argument;
        } else {
            return usage(std::string("one file only, not also \"") + argument + "\"");
        }
    }
    if (chosen->command == nullptr) {
        return usage("no command given");
    }
    if (chosen->input == nullptr) {
        return usage(std::strcmp(chosen->command, "pc") == 0 ? "pc needs a FILE" : "build needs a TARGET");
    }
    if (chosen->at_given && std::strcmp(chosen->command, "build") == 0) {
        return usage("-at is for pc: build starts from a new game");
    }
    chosen->first_type = block_type;
    chosen->type_count = block_type_count;
    return 0;
}

// ---------------------------------------------------------------- files

int cannot(const char* what, const char* path)
{
    std::fprintf(stderr, "morvat-solve: cannot %s \"%s\": %s\n", what, path, std::strerror(errno));
    return 1;
}

// The whole file into *bytes; 1 after the message when it cannot be read.
int read_file(const char* path, std::string* bytes)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return cannot("open", path);
    }
    char chunk[1 << 16];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes->append(chunk, got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? cannot("read", path) : 0;
}

int write_file(const char* path, const std::string& bytes)
{
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return cannot("create", path);
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        return cannot("write", path);
    }
    return 0;
}

// ---------------------------------------------------------------- the search and its answer

using seconds = std::chrono::duration<double>;

solve::search_limits limits_of(const options& chosen)
{
    solve::search_limits limits;
    limits.max_blocks = chosen.max_blocks;
    if (chosen.time_limit > 0) {
        limits.time_limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(seconds(chosen.time_limit));
    }
    if (isatty(STDERR_FILENO)) {
        limits.progress = [](int blocks, int64_t placements) {
            std::fprintf(stderr, "\rsearching %d blocks: %lld placements", blocks, static_cast<long long>(placements));
        };
    }
    return limits;
}

const char* goal_of(const options& chosen)
{
    return std::strcmp(chosen.command, "pc") == 0 ? "perfect clear"
                                                  : "log that builds the target without clearing a row";
}

// A found answer is printed on stdout (and written by -o) once the rules have carried it out.
int print_answer(const options& chosen, const solve::search_answer& answer, const std::string& check,
                 const std::string& prefix)
{
    if (!check.empty()) {
        std::fprintf(stderr, "morvat-solve: the answer found does not replay: %s\n", check.c_str());
        return 1;
    }
    if (chosen.output != nullptr && write_file(chosen.output, prefix + answer.commands) != 0) {
        return 1;
    }
    std::printf("%s\n", answer.commands.c_str());
    if (std::fflush(stdout) != 0) {
        return cannot("write to", "stdout");
    }
    return 0;
}

// The summary on stderr, the answer if there is one, and the exit status.
int report(const options& chosen, const solve::search_answer& answer, const std::string& check,
           const std::string& prefix, double took)
{
    const long long placements = answer.placements;
    switch (answer.outcome) {
    case solve::search_outcome::found:
        std::fprintf(stderr,
                     "morvat-solve: %d blocks, %zu bytes, %lld placements searched, %.2f s (a first answer of %d bytes "
                     "after %.2f s)\n",
                     answer.blocks, answer.commands.size(), placements, took, answer.first_bytes, answer.first_found);
        return print_answer(chosen, answer, check, prefix);
    case solve::search_outcome::none:
        std::fprintf(stderr, "morvat-solve: no %s within %d blocks (searched to the end: %lld placements, %.2f s)\n",
                     goal_of(chosen), chosen.max_blocks, placements, took);
        return 3;
    case solve::search_outcome::out_of_time:
        break;
    }
    std::fprintf(
        stderr,
        "morvat-solve: out of time after %.2f s: no %s with up to %d blocks; stopped while searching %d blocks "
        "(%lld placements)\n",
        took, goal_of(chosen), answer.working_on - 1, answer.working_on, placements);
    if (answer.commands.empty()) {
        return 4;
    }
    std::fprintf(stderr,
                 "morvat-solve: the best so far: %d blocks, %zu bytes (fewer bytes may exist; a first answer of %d "
                 "bytes after %.2f s)\n",
                 answer.blocks, answer.commands.size(), answer.first_bytes, answer.first_found);
    return print_answer(chosen, answer, check, prefix) != 0 ? 1 : 4;
}

// Carries out the bytes through the rules of a new game.
void replay_prefix(const options& chosen, const std::string& bytes)
{
    reset_game_state();
    rules_messages = 0;
    block_type = chosen.first_type;
    block_type_count = chosen.type_count;
    spawn_block();
    for (const char byte : bytes) {
        carry_out_replayed_byte(static_cast<unsigned char>(byte));
    }
}

int solve_perfect_clear(const options& chosen)
{
    std::string log;
    if (const int status = read_file(chosen.input, &log)) {
        return status;
    }
    if (chosen.at_given && chosen.at > static_cast<long long>(log.size())) {
        return usage("-at " + std::to_string(chosen.at) + " is beyond the end of \"" + chosen.input + "\", which has " +
                     std::to_string(log.size()) + " bytes");
    }
    const std::string prefix = chosen.at_given ? log.substr(0, static_cast<size_t>(chosen.at)) : log;
    replay_prefix(chosen, prefix);
    const auto started = std::chrono::steady_clock::now();
    const solve::search_answer answer = solve::find_perfect_clear(solve::position_of_rules(), limits_of(chosen));
    const double took = seconds(std::chrono::steady_clock::now() - started).count();
    if (isatty(STDERR_FILENO)) {
        std::fputc('\n', stderr);
    }
    const std::string check = answer.commands.empty()
                                  ? ""
                                  : solve::check_perfect_clear(chosen.first_type, chosen.type_count, prefix,
                                                               answer.commands, chosen.max_blocks);
    return report(chosen, answer, check, prefix, took);
}

int solve_build(const options& chosen)
{
    std::string text;
    if (const int status = read_file(chosen.input, &text)) {
        return status;
    }
    std::string problem;
    const std::optional<solve::target_stack> target = solve::read_target(text, &problem);
    if (!target) {
        return usage(std::string("TARGET \"") + chosen.input + "\", " + problem);
    }
    const auto started = std::chrono::steady_clock::now();
    const solve::search_answer answer =
        solve::find_build(solve::start_of_game(chosen.first_type, chosen.type_count), *target, limits_of(chosen));
    const double took = seconds(std::chrono::steady_clock::now() - started).count();
    if (isatty(STDERR_FILENO)) {
        std::fputc('\n', stderr);
    }
    const std::string check = answer.commands.empty()
                                  ? ""
                                  : solve::check_build(chosen.first_type, chosen.type_count, answer.commands, *target);
    return report(chosen, answer, check, "", took);
}

} // namespace

int solve_main(int argc, char** argv)
{
    options chosen;
    if (const int status = read_options(argc, argv, &chosen)) {
        return status;
    }
    return std::strcmp(chosen.command, "pc") == 0 ? solve_perfect_clear(chosen) : solve_build(chosen);
}
