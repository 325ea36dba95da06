// morvat-solve: answers with a move log. "pc" finds the perfect clear (the playfield empty right
// after a lock) with the fewest blocks, then the fewest bytes, from a position of a log; "build"
// finds the log that builds a given stack from the start of a game. Every answer is carried out
// by the rules before it is printed.
//
//   morvat-solve [options] pc FILE
//   morvat-solve [options] build TARGET
#include "solve/solve_tool.h"
#include "solve/solve_options.h"
#include "game/game.h"
#include "input/input.h"
#include "common/output_file.h"
#include "common/small_file.h"
#include "common/option_reader.h"
#include "common/signals.h"
#include "common/viewer_link.h"
#include "solve/check.h"
#include "solve/puzzle_rules.h"
#include "solve/search.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// ---------------------------------------------------------------- files

int cannot(const char* what, const char* path, const std::string& why)
{
    std::fprintf(stderr, "morvat-solve: cannot %s \"%s\": %s\n", what, path, why.c_str());
    return 1;
}

// The block options in words, for the summary and the warnings.
std::string block_options_name(int32_t first_type, int32_t type_count)
{
    if (type_count == block_type_total) {
        return "every block in turn";
    }
    return first_type == 1 ? "-tgirl" : "-longboi";
}

// NAME.options beside NAME.log (or beside FILE) holds the block options a game was played
// with, as the recorded games of the tests keep them.
std::string options_file_of(const std::string& log)
{
    const size_t dot = log.rfind(".log");
    const bool named_log = dot != std::string::npos && dot + 4 == log.size() && log.find('/', dot) == std::string::npos;
    return (named_log ? log.substr(0, dot) : log) + ".options";
}

// A warning when FILE's .options names other block options than the search uses.
void warn_of_other_block_options(const solve_options& chosen)
{
    const std::string path = options_file_of(chosen.input);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    char text[256] = {};
    const size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    const int32_t saved_type = block_type, saved_count = block_type_count;
    block_type = 0;
    block_type_count = block_type_total;
    bool readable = true;
    for (char* word = std::strtok(text, " \t\r\n"); word != nullptr; word = std::strtok(nullptr, " \t\r\n")) {
        readable = readable && apply_block_option(word) != block_option::none;
    }
    const int32_t played_type = block_type, played_count = block_type_count;
    block_type = saved_type;
    block_type_count = saved_count;
    if (!readable || got == sizeof text - 1) {
        std::fprintf(stderr, "morvat-solve: warning: \"%s\" holds no block options (-longboi, -tgirl): not read\n",
                     path.c_str());
    } else if (played_type != chosen.first_type || played_count != chosen.type_count) {
        std::fprintf(stderr, "morvat-solve: warning: \"%s\" says the game was played with %s; this search uses %s\n",
                     path.c_str(), block_options_name(played_type, played_count).c_str(),
                     block_options_name(chosen.first_type, chosen.type_count).c_str());
    }
}

// What reading FILE leaves: the rules at the position, and what the answer is added to.
struct log_read {
    long long bytes = 0;         // bytes carried out
    long long did_nothing = 0;   // command bytes among them that did not take effect
    std::string prefix;          // the bytes, for a link (up to longest_link_log + 1 of them)
    game_snapshot rules_there{}; // the rules after them
};

constexpr const char* too_long = "longer than the 2147483647 bytes a move log holds";

bool is_command_byte(unsigned char byte)
{
    return logged_command_action(byte) != nullptr;
}

// Carries out FILE's bytes (its first N with -at) from a new game as they are read, copying them
// to OUT when it is open: the log is never held whole, and a log longer than the rules' move log
// can hold is refused.
int read_log(const solve_options& chosen, output_file* out, log_read* read)
{
    FILE* file = std::fopen(chosen.input, "rb");
    if (file == nullptr) {
        return cannot("open", chosen.input, std::strerror(errno));
    }
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return cannot("read", chosen.input, std::strerror(EISDIR));
    }
    if (S_ISREG(info.st_mode) && info.st_size > move_log_limit && !chosen.at_given) {
        std::fclose(file);
        return cannot("read", chosen.input, too_long);
    }
    solve::start_new_game(chosen.first_type, chosen.type_count);
    const long long wanted = chosen.at_given ? chosen.at : static_cast<long long>(move_log_limit) + 1;
    static char chunk[1 << 16];
    size_t got = 0;
    while (read->bytes < wanted &&
           (got = std::fread(chunk, 1, static_cast<size_t>(std::min<long long>(sizeof chunk, wanted - read->bytes)),
                             file)) > 0) {
        for (size_t i = 0; i < got; i++) {
            const int32_t before = move_count;
            solve::carry_out_bytes(&chunk[i], 1);
            read->did_nothing += move_count == before && is_command_byte(static_cast<unsigned char>(chunk[i]));
        }
        read->bytes += static_cast<long long>(got);
        if (chosen.link && read->prefix.size() <= longest_link_log) {
            read->prefix.append(chunk, std::min(got, longest_link_log + 1 - read->prefix.size()));
        }
        if (out->stream != nullptr && std::fwrite(chunk, 1, got, out->stream) != got) {
            std::fclose(file);
            return cannot("write", chosen.output, std::strerror(errno));
        }
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return cannot("read", chosen.input, std::strerror(errno));
    }
    if (read->bytes > move_log_limit) {
        return cannot("read", chosen.input, too_long);
    }
    if (chosen.at_given && chosen.at > read->bytes) {
        return solve_usage_error("-at " + std::to_string(chosen.at) + " is beyond the end of \"" + chosen.input +
                                 "\", which has " + std::to_string(read->bytes) + " bytes");
    }
    read->rules_there = take_game_snapshot();
    return 0;
}

// A small file whole, at most `longest` bytes: a stack picture is a few hundred bytes, a puzzle a
// few hundred more. A longer one is a usage error, as `refusal` words it.
int read_whole_small_file(const char* path, size_t longest, const std::string& refusal, std::string* text)
{
    bool opened = false;
    const int error = read_small_file(path, longest, text, &opened);
    if (error == EFBIG) {
        return solve_usage_error(refusal);
    }
    return error != 0 ? cannot(opened ? "read" : "open", path, std::strerror(error)) : 0;
}

// TARGET, whole.
int read_target_file(const char* path, std::string* text)
{
    return read_whole_small_file(path, longest_target,
                                 std::string("TARGET \"") + path + "\" is longer than " +
                                     std::to_string(longest_target) + " bytes: a stack is 20 rows of 10 characters",
                                 text);
}

// ---------------------------------------------------------------- stopping

std::atomic<bool> stop_asked{false}; // Ctrl-C, SIGTERM or SIGHUP came: finish as out of time does

void stop_on_signal(int signal_number)
{
    if (stop_asked.load()) { // a second one ends the program at once
        remove_open_temporary();
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
        return;
    }
    stop_asked.store(true);
}

// A signal ignored at the start stays ignored: a search started with nohup lives through the
// end of its session.
void stop_searching_on_signals()
{
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        catch_signal_unless_ignored(signal_number, stop_on_signal, SA_RESTART);
    }
}

// ---------------------------------------------------------------- memory and threads

// The best answer found so far, taken now and then while the search runs, so that a search
// that ends for want of memory or threads still gives what it had.
std::string best_so_far;
std::atomic<int> best_bytes_found{INT32_MAX}; // the bytes of the best answer the search told of
int best_bytes_taken = INT32_MAX;             // the bytes of best_so_far

// The threads the search asks for, started and ended once before it: a system that cannot give
// them (a thread limit, an address-space limit: each takes a stack and an arena of the
// allocator) is told at once, before anything is searched. 0, or the errno of the thread that
// could not be started.
int try_threads(int count)
{
    std::atomic<bool> go{false};
    std::vector<std::thread> started;
    int error = 0;
    try {
        for (int i = 1; i < count; i++) {
            started.emplace_back([&go] {
                const std::unique_ptr<char[]> arena(new (std::nothrow) char[64]); // the thread's arena
                while (!go.load()) {
                    std::this_thread::yield();
                }
            });
        }
    } catch (const std::system_error& failure) {
        error = failure.code().value();
    }
    go.store(true);
    for (std::thread& thread : started) {
        thread.join();
    }
    return error;
}

// ---------------------------------------------------------------- the search and its answer

using seconds = std::chrono::duration<double>;

std::string count_text(long long count, const char* thing)
{
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string blocks_text(int blocks)
{
    return count_text(blocks, "block");
}

solve::search_settings settings_of(const solve_options& chosen)
{
    solve::search_settings settings;
    settings.max_blocks = chosen.max_blocks;
    if (chosen.time_limit > 0) {
        settings.time_limit =
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(seconds(chosen.time_limit));
    }
    settings.stop = &stop_asked;
    settings.moves = chosen.no_up ? solve::move_set::no_up : solve::move_set::every;
    settings.hold = !chosen.no_hold;
    settings.answers = chosen.answers;
    settings.threads =
        chosen.threads > 0 ? chosen.threads : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    const bool terminal = isatty(STDERR_FILENO) != 0;
    if (terminal) {
        settings.progress = [](int blocks, int64_t placements) {
            std::fprintf(stderr, "\rsearching %d blocks: %lld placements", blocks, static_cast<long long>(placements));
        };
    }
    // Every better answer is told as it comes: a long search shows what it has so far.
    settings.found = [terminal](int blocks, int bytes, double after) {
        best_bytes_found.store(std::min(best_bytes_found.load(), bytes));
        std::fprintf(stderr, "%smorvat-solve: found %s, %d bytes after %.2f s\n", terminal ? "\r" : "",
                     blocks_text(blocks).c_str(), bytes, after);
    };
    return settings;
}

// One run: the options, what was read, the output file and the times.
struct job {
    solve_options chosen;
    log_read read;                             // pc: FILE's bytes carried out; par: the puzzle's start
    std::optional<solve::target_stack> target; // build
    std::optional<solve::puzzle> puzzle;       // par
    output_file out;                           // -o, opened before the search
    double wall_seconds = 0;
    double cpu_seconds = 0;
    int threads = 1;
};

solve::search_goal goal_of_job(const job& j)
{
    if (j.puzzle) {
        return solve::puzzle_search_goal(*j.puzzle);
    }
    if (is_pc(j.chosen)) {
        return {solve::goal_kind::perfect_clear};
    }
    return {j.chosen.clears ? solve::goal_kind::build_with_clears : solve::goal_kind::build, &*j.target};
}

std::string goal_of(const job& j)
{
    const solve::search_goal goal = goal_of_job(j);
    switch (goal.kind) {
    case solve::goal_kind::perfect_clear:
        return "perfect clear";
    case solve::goal_kind::build:
        return "log that builds the target without clearing a row";
    case solve::goal_kind::build_with_clears:
        return "log that builds the target";
    case solve::goal_kind::clear_rows:
        return "log that clears " + count_text(goal.rows, "row");
    }
    return ""; // every kind returned above
}

std::string link_to(const solve_options& chosen, const std::string& prefix, const std::string& answer)
{
    std::string page = "view.html";
    if (!chosen.link_base.empty()) {
        const std::string& base = chosen.link_base;
        const bool is_page = base.size() >= 5 && base.compare(base.size() - 5, 5, ".html") == 0;
        page = is_page ? base : base + (base.back() == '/' ? "" : "/") + "view.html";
    }
    return viewer_link(page, prefix + answer, chosen.type_count, chosen.first_type,
                       static_cast<int64_t>(prefix.size()));
}

// The answers on stdout, one a line: their bytes, or links to the viewer.
int print_answers(const solve_options& chosen, const solve::search_answer& answer, const log_read& read)
{
    const bool linkable = read.prefix.size() == static_cast<size_t>(read.bytes) &&
                          read.prefix.size() + answer.answers.front().size() <= longest_link_log;
    for (const std::string& bytes : answer.answers) {
        const std::string line = chosen.link && linkable ? link_to(chosen, read.prefix, bytes) : bytes;
        std::printf("%s\n", line.c_str());
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return cannot("write to", "stdout", std::strerror(errno));
    }
    if (chosen.link && !linkable) {
        std::fprintf(stderr, "morvat-solve: the log is too long for a link (more than %zu bytes): printed as bytes\n",
                     longest_link_log);
        return 1;
    }
    return 0;
}

// OUT gets the whole log: what read_log copied there, then the best answer.
int write_output(const solve_options& chosen, output_file* out, const std::string& answer)
{
    if (out->stream == nullptr) {
        return 0;
    }
    if (std::fwrite(answer.data(), 1, answer.size(), out->stream) != answer.size()) {
        const int error = errno;
        abandon_output_file(out);
        return cannot("write", chosen.output, std::strerror(error));
    }
    if (!commit_output_file(out)) {
        return cannot("write", chosen.output, out->error);
    }
    return 0;
}

// Every answer is carried out by the rules before it is printed: a puzzle's as the game watches
// it played.
std::string check_answer(const job& j, const std::string& bytes, int blocks)
{
    if (j.puzzle) {
        return solve::check_puzzle_answer(*j.puzzle, j.read.rules_there, bytes, blocks);
    }
    switch (goal_of_job(j).kind) {
    case solve::goal_kind::perfect_clear:
        return solve::check_perfect_clear(j.read.rules_there, bytes, j.chosen.max_blocks);
    case solve::goal_kind::build:
    case solve::goal_kind::build_with_clears:
        return solve::check_build(j.chosen.first_type, j.chosen.type_count, bytes, *j.target);
    case solve::goal_kind::clear_rows:
        return "rows to clear come only with a puzzle";
    }
    return ""; // every kind returned above
}

std::string check_answers(const job& j, const solve::search_answer& answer)
{
    for (const std::string& bytes : answer.answers) {
        if (std::string problem = check_answer(j, bytes, answer.blocks); !problem.empty()) {
            return problem;
        }
    }
    return "";
}

std::string time_text(const job& j)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.2f s (%.2f s of CPU, %d %s)", j.wall_seconds, j.cpu_seconds, j.threads,
                  j.threads == 1 ? "thread" : "threads");
    return text;
}

std::string first_answer_text(const solve::search_answer& answer)
{
    char text[64];
    std::snprintf(text, sizeof text, "a first answer of %d bytes after %.2f s", answer.first_bytes, answer.first_found);
    return text;
}

void print_found(const job& j, const solve::search_answer& answer)
{
    const size_t fewest = answer.answers.front().size(), most = answer.answers.back().size();
    std::string what = blocks_text(answer.blocks) + ", " + std::to_string(fewest) + " bytes";
    if (answer.answers.size() > 1) {
        what = std::to_string(answer.answers.size()) + " answers with " + blocks_text(answer.blocks) + ", " +
               (fewest == most ? std::to_string(fewest) + " bytes each"
                               : std::to_string(fewest) + " to " + std::to_string(most) + " bytes");
    }
    std::fprintf(stderr, "morvat-solve: %s, %s searched, %s; %s; blocks: %s\n", what.c_str(),
                 count_text(answer.placements, "placement").c_str(), time_text(j).c_str(),
                 first_answer_text(answer).c_str(),
                 block_options_name(j.chosen.first_type, j.chosen.type_count).c_str());
}

void print_stopped(const job& j, const solve::search_answer& answer)
{
    const bool stopped = answer.outcome == solve::search_outcome::stopped;
    std::fprintf(stderr, "morvat-solve: %s after %.2f s: no %s with up to %s; stopped while searching %s (%s)\n",
                 stopped ? "stopped" : "out of time", j.wall_seconds, goal_of(j).c_str(),
                 blocks_text(answer.deepest_done).c_str(), blocks_text(answer.working_on).c_str(),
                 count_text(answer.placements, "placement").c_str());
    if (!answer.answers.empty()) {
        std::fprintf(stderr, "morvat-solve: the best so far: %s, %zu bytes (fewer bytes may exist; %s)\n",
                     blocks_text(answer.blocks).c_str(), answer.answers.front().size(),
                     first_answer_text(answer).c_str());
    }
}

// A puzzle's par, proven by a search to its end, or its best known after a search that stopped:
// into the puzzle, and on stderr as the puzzle's line says it.
void note_par(solve::puzzle* puzzle, const solve::search_answer& answer, bool complete)
{
    puzzle->par = {complete ? solve::par_kind::proven : solve::par_kind::best_known, answer.blocks,
                   static_cast<int>(answer.answers.front().size())};
    std::fprintf(stderr, "%s: %s\n", complete ? "par" : "best",
                 solve::par_counts_text(puzzle->par.blocks, puzzle->par.commands).c_str());
}

// The summary on stderr, the answers on stdout, OUT, and the exit status.
int report(job* j, const solve::search_answer& answer)
{
    if (answer.outcome == solve::search_outcome::none) {
        abandon_output_file(&j->out);
        std::fprintf(stderr, "morvat-solve: no %s within %s (searched to the end: %s, %s)\n", goal_of(*j).c_str(),
                     blocks_text(j->chosen.max_blocks).c_str(), count_text(answer.placements, "placement").c_str(),
                     time_text(*j).c_str());
        return 3;
    }
    const bool complete = answer.outcome == solve::search_outcome::found;
    if (complete) {
        print_found(*j, answer);
    } else {
        print_stopped(*j, answer);
    }
    if (answer.answers.empty()) {
        abandon_output_file(&j->out);
        return 4;
    }
    const std::string problem = check_answers(*j, answer);
    if (!problem.empty()) {
        abandon_output_file(&j->out);
        std::fprintf(stderr, "morvat-solve: the answer found does not replay: %s\n", problem.c_str());
        return 1;
    }
    if (j->puzzle) {
        note_par(&*j->puzzle, answer, complete);
    }
    // The answer is printed whatever happens to OUT.
    const int printed = print_answers(j->chosen, answer, j->read);
    const int written = j->puzzle ? write_output(j->chosen, &j->out, solve::puzzle_text(*j->puzzle))
                                  : write_output(j->chosen, &j->out, answer.answers.front());
    if (printed != 0 || written != 0) {
        return 1;
    }
    return complete ? 0 : 4;
}

// What reading FILE noticed: command bytes that did nothing hint at other block options.
void note_what_did_nothing(const job& j)
{
    if (j.read.did_nothing > 0) {
        std::fprintf(stderr,
                     "morvat-solve: note: %lld command bytes of the %lld of \"%s\" carried out did nothing with %s "
                     "(a log played with other block options?)\n",
                     j.read.did_nothing, j.read.bytes, j.chosen.input,
                     block_options_name(j.chosen.first_type, j.chosen.type_count).c_str());
    }
}

// ---------------------------------------------------------------- memory and threads, in the search

// The best answer so far, checked by the rules, into best_so_far; false when there is none yet.
bool take_best_so_far(const job& j, const solve::search_run& run)
{
    try {
        const solve::search_answer so_far = run.answer();
        if (so_far.answers.empty() || !check_answer(j, so_far.answers.front(), so_far.blocks).empty()) {
            return false;
        }
        best_so_far = so_far.answers.front();
        best_bytes_taken = static_cast<int>(best_so_far.size());
        return true;
    } catch (const std::bad_alloc&) {
        return false; // the last one taken stays
    }
}

// A search the system's limits ended: why, and the best answer so far on stdout (OUT is left as
// it was: it gets only whole searches' answers). Status 1.
int end_for_want_of(const char* what)
{
    std::fprintf(stderr, "morvat-solve: not enough %s for the search to go on\n", what);
    if (best_bytes_taken != INT32_MAX) {
        std::fprintf(stderr,
                     "morvat-solve: the best so far: %d bytes (fewer blocks or bytes may exist; OUT is left as "
                     "it was)\n",
                     best_bytes_taken);
        std::fwrite(best_so_far.data(), 1, best_so_far.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    remove_open_temporary();
    return 1;
}

// Where no one can catch a failed allocation or thread (one of the search's helper threads):
// the same, from std::terminate, and never an abort.
[[noreturn]] void end_for_want_of_memory_or_threads()
{
    if (isatty(STDERR_FILENO) != 0) {
        std::fputc('\n', stderr); // after the progress line
    }
    _exit(end_for_want_of("memory or threads (the system's limits)"));
}

// The search, on this thread and its helpers. The progress calls (on this thread, about four
// times a second) also take the best answer so far, for a search that the system's limits end.
std::optional<solve::search_answer> search(job* j, const solve::position& from, int* status)
{
    best_so_far.clear(); // a program may run several searches (the fuzz target does)
    best_bytes_found.store(INT32_MAX);
    best_bytes_taken = INT32_MAX;
    solve::search_settings settings = settings_of(j->chosen);
    if (j->puzzle) {
        solve::apply_puzzle_limits(*j->puzzle, &settings);
        j->chosen.max_blocks = settings.max_blocks; // for the words: the puzzle's when it has one
    }
    j->threads = settings.threads;
    if (const int error = try_threads(settings.threads)) {
        std::fprintf(stderr, "morvat-solve: cannot start %s: %s (-threads N asks for fewer)\n",
                     count_text(settings.threads, "thread").c_str(), std::strerror(error));
        *status = 1;
        return std::nullopt;
    }
    const auto started = std::chrono::steady_clock::now();
    const std::clock_t cpu_started = std::clock();
    std::unique_ptr<solve::search_run> run;
    const auto told = settings.progress;
    settings.progress = [&run, told, j](int blocks, int64_t placements) {
        if (told) {
            told(blocks, placements);
        }
        if (run && best_bytes_found.load() < best_bytes_taken) {
            take_best_so_far(*j, *run);
        }
    };
    std::optional<solve::search_answer> answer;
    const char* wanting = nullptr;
    std::set_terminate(end_for_want_of_memory_or_threads);
    try {
        const solve::search_goal goal = goal_of_job(*j);
        run = std::make_unique<solve::search_run>(from, goal, settings);
        run->run();
        answer = run->answer();
    } catch (const std::bad_alloc&) {
        wanting = "memory";
    } catch (const std::system_error&) {
        wanting = "threads";
    }
    j->wall_seconds = seconds(std::chrono::steady_clock::now() - started).count();
    j->cpu_seconds = static_cast<double>(std::clock() - cpu_started) / CLOCKS_PER_SEC;
    if (told) {
        std::fputc('\n', stderr);
    }
    if (wanting != nullptr) {
        if (run) {
            take_best_so_far(*j, *run);
        }
        *status = end_for_want_of(wanting);
    }
    return answer;
}

int search_and_report(job* j, const solve::position& from)
{
    int status = 0;
    const std::optional<solve::search_answer> answer = search(j, from, &status);
    if (!answer) {
        abandon_output_file(&j->out);
        return status;
    }
    return report(j, *answer);
}

// OUT is opened before the search, so that a search is never made for nothing.
int open_output(job* j)
{
    if (j->chosen.output != nullptr && !open_output_file(&j->out, j->chosen.output)) {
        return cannot("write", j->chosen.output, j->out.error);
    }
    return 0;
}

int solve_perfect_clear(job* j)
{
    if (const int status = open_output(j)) {
        return status;
    }
    if (const int status = read_log(j->chosen, &j->out, &j->read)) {
        abandon_output_file(&j->out);
        return status;
    }
    warn_of_other_block_options(j->chosen);
    note_what_did_nothing(*j);
    return search_and_report(j, solve::position_of_rules());
}

int solve_build(job* j)
{
    std::string text;
    if (const int status = read_target_file(j->chosen.input, &text)) {
        return status;
    }
    std::string problem;
    j->target = solve::read_target(text, &problem);
    if (!j->target) {
        return solve_usage_error(std::string("TARGET \"") + j->chosen.input + "\", " + problem);
    }
    if (const int status = open_output(j)) {
        return status;
    }
    j->read.prefix.clear(); // a stack is built from a new game: the answer is the whole log
    return search_and_report(j, solve::start_of_game(j->chosen.first_type, j->chosen.type_count));
}

// par: the puzzle read whole, its start carried out from a new game of its blocks, then its goal
// searched within its limits.
int solve_par(job* j)
{
    std::string text;
    const std::string refusal = std::string("puzzle \"") + j->chosen.input + "\" is longer than " +
                                std::to_string(solve::longest_puzzle_file) + " bytes, which no puzzle needs";
    if (const int status = read_whole_small_file(j->chosen.input, solve::longest_puzzle_file, refusal, &text)) {
        return status;
    }
    std::string problem;
    j->puzzle = solve::read_puzzle(text, &problem);
    if (!j->puzzle) {
        return solve_usage_error(std::string("puzzle \"") + j->chosen.input + "\", " + problem);
    }
    j->chosen.first_type = j->puzzle->first_type;
    j->chosen.type_count = j->puzzle->type_count;
    problem = solve::start_puzzle_on_new_game(*j->puzzle);
    if (!problem.empty()) {
        return solve_usage_error(std::string("puzzle \"") + j->chosen.input + "\": " + problem);
    }
    j->read.rules_there = take_game_snapshot();
    j->read.prefix = j->puzzle->start;
    j->read.bytes = static_cast<long long>(j->puzzle->start.size());
    const solve::position from = solve::position_of_rules();
    if (const int status = open_output(j)) {
        return status;
    }
    return search_and_report(j, from);
}

} // namespace

int solve_main(int argc, char** argv)
{
    job j;
    const int status = read_solve_options(argc, argv, &j.chosen);
    if (status != 0) {
        return status < 0 ? 0 : status;
    }
    stop_searching_on_signals();
    try {
        if (is_par(j.chosen)) {
            return solve_par(&j);
        }
        return is_pc(j.chosen) ? solve_perfect_clear(&j) : solve_build(&j);
    } catch (const std::bad_alloc&) {
        // Reading FILE, checking or printing an answer: what the search found is told already.
        abandon_output_file(&j.out);
        std::fprintf(stderr, "morvat-solve: not enough memory\n");
        return 1;
    }
}
