// Fuzz target for the programs' command lines. The input's first byte picks the program (the
// game, morvat-replay, morvat-view, morvat-solve), the rest is its arguments, separated by zero
// bytes. The game, morvat-replay and morvat-view read and check them as at start-up, then stop;
// morvat-solve goes on to do what they ask, fenced in: it runs in a directory of its own that
// holds one log ("a.log") and one target ("t.txt"), an argument that names anything outside it
// (a '/') ends the run unread, and every search is held to 2 blocks and 10 ms. The tools tell a
// usage error exactly when they end with status 2, and always in the one voice of their option
// reader: "PROGRAM: PROBLEM", then the usage.
#include "app/app.h"
#include "common/option_reader.h"
#include "fuzz_check.h"
#include "game/game.h"
#include "replay/replay_tool.h"
#include "solve/solve_tool.h"
#include "view/viewer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr size_t most_arguments = 24;

const char* const seed_log = "SSSSSSSSSSSSSSSSSSSSSSXXDDDDSSSSSSSSSSSSSSSSSSS";
const char* const seed_target =
    "..........\n..........\n..........\n..........\n..........\n"
    "..........\n..........\n..........\n..........\n..........\n"
    "..........\n..........\n..........\n..........\n..........\n"
    "..........\n..........\n..........\n..........\nIIII......\n";

std::string fence; // the fenced directory, once made

void remove_fence()
{
    std::error_code ignored;
    fs::remove_all(fence, ignored);
}

// The fenced directory, made once and removed at the end: the solver's files are read and
// written there only.
void enter_fence()
{
    if (!fence.empty()) {
        return;
    }
    char pattern[] = "/tmp/morvat-options-fuzz.XXXXXX";
    check(mkdtemp(pattern) != nullptr);
    fence = pattern;
    fs::current_path(fence);
    std::atexit(remove_fence);
}

// Puts the fence back as it was: the two files as made, nothing else (a run may write -o).
void reset_fence()
{
    for (const auto& entry : fs::directory_iterator(".")) {
        fs::remove_all(entry.path());
    }
    std::ofstream("a.log", std::ios::binary) << seed_log;
    std::ofstream("t.txt", std::ios::binary) << seed_target;
}

// The arguments after the program's name; false when one of them leaves the fence.
bool split_arguments(const uint8_t* data, size_t size, std::vector<std::string>* arguments)
{
    std::string current;
    for (size_t i = 0; i <= size; i++) {
        if (i == size || data[i] == 0) {
            arguments->push_back(current);
            current.clear();
            if (arguments->size() > most_arguments) {
                return false;
            }
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    for (const std::string& argument : *arguments) {
        if (argument.find('/') != std::string::npos) {
            return false;
        }
    }
    return true;
}

const char* const tool_names[] = {nullptr, "morvat-replay", "morvat-view", "morvat-solve"};

// A tool's usage errors: told exactly when it ends with status 2, as its option reader words
// them ("PROGRAM: PROBLEM", the problem's own text, then the usage lines).
MORVAT_FUZZ_CHECKER void check_usage_told(const char* program, int status, const std::string& told)
{
    check((status == usage_status) == !told.empty());
    if (told.empty()) {
        return;
    }
    const std::string name = program;
    check(told.compare(0, name.size() + 2, name + ": ") == 0);
    check(told.find("\nusage: " + name + " [") != std::string::npos);
    check(told.back() == '\n');
}

// The game's state and settings as at program start.
void start_afresh()
{
    reset_game_state();
    reset_shell_state();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const int program = data[0] % 4;
    std::vector<std::string> arguments;
    if (!split_arguments(data + 1, size - 1, &arguments)) {
        return 0;
    }
    if (program == 3) {
        // Later options win: these bound the search unless the command line is refused first.
        arguments.insert(arguments.end(), {"-time-limit", "0.01", "-max-blocks", "2"});
    }
    std::vector<char*> argv{const_cast<char*>("program")};
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;

    start_afresh();
    char* told = nullptr;
    size_t told_size = 0;
    usage_output = open_memstream(&told, &told_size);
    check(usage_output != nullptr);
    int status = 0;
    switch (program) {
    case 0:
        status = parse_command_line(argc, argv.data());
        // -1 plays on; 1 ends after -fps's line or a refused -coach= value; 0 ends once
        // -print-keys has printed the keys.
        check(status == -1 || status == 1 || status == 0);
        check(fps >= 1);
        break;
    case 1:
        status = check_replay_command_line(argc, argv.data());
        check(status == 0 || status == 2);
        break;
    case 2:
        status = check_view_command_line(argc, argv.data());
        check(status == 0 || status == 2);
        break;
    default:
        enter_fence();
        reset_fence();
        status = solve_main(argc, argv.data());
        check(status >= 0 && status <= 4);
        break;
    }
    std::fclose(usage_output);
    usage_output = nullptr;
    const std::string usage_told(told, told_size);
    std::free(told);
    if (program != 0) {
        check_usage_told(tool_names[program], status, usage_told);
    }
    // Whatever was read, the block options leave a cycle the rules know.
    check(block_type_count == 1 || block_type_count == block_type_total);
    check(block_type >= 0 && block_type < block_type_total);
    return 0;
}
