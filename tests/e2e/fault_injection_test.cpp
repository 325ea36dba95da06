// Every I/O failure tried. Each program that writes a file runs once as it is, under the fault
// shim (tests/fault/fault_shim.cpp), which lists every open, write, fsync, rename, link and close
// that the program's own code makes; then once again for each of those calls of the file under
// test and each errno that call can meet, that one call failing. After each run the checks are:
// the file the program had to write holds its old bytes whole (or, where the failure came after
// the new file had taken its name, the new ones whole), nothing else is left beside it, the
// message names the file and the reason, and the status is not 0. An interrupted call (EINTR) is
// tried again, and the run ends as the clean run did; a failure of a call that carries no bytes
// (a directory's descriptor opened or closed for its sync) loses nothing and changes nothing.
// Each test prints its figures: faults injected, and how each ended. The last test makes the
// solver's one large allocation fail, for morvat-solve and the viewer's F.
#include "harness.h"
#include "playfield_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- the shim

// What the shim is asked to do in a run.
struct shim_setting {
    std::string log;          // MORVAT_FAULT_LOG: list every call there, or ""
    std::string fault;        // MORVAT_FAULT: the call to fail, or ""
    bool named_temporaries{}; // MORVAT_FAULT_NO_TMPFILE=1
    std::string calloc_from;  // MORVAT_FAULT_CALLOC_FROM, or ""
};

// Runs `run` (which starts the program) with the shim preloaded as `setting` says. The sanitized
// build's own runtime must come first among the preloaded libraries, unless told otherwise.
template <typename result>
result under_shim(const shim_setting& setting, const std::function<result()>& run)
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    ScopedEnv preload("LD_PRELOAD", MORVAT_FAULT_SHIM);
    ScopedEnv asan_order("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
    ScopedEnv log("MORVAT_FAULT_LOG", setting.log.empty() ? std::nullopt : std::optional(setting.log));
    ScopedEnv fault("MORVAT_FAULT", setting.fault.empty() ? std::nullopt : std::optional(setting.fault));
    ScopedEnv unnamed("MORVAT_FAULT_NO_TMPFILE",
                      setting.named_temporaries ? std::optional<std::string>("1") : std::nullopt);
    ScopedEnv calloc_from("MORVAT_FAULT_CALLOC_FROM",
                          setting.calloc_from.empty() ? std::nullopt : std::optional(setting.calloc_from));
    return run();
}

// ---------------------------------------------------------------- the calls the shim saw

struct call_seen {
    std::string kind;     // open, write, fsync, rename, linkat, close, ftruncate
    std::string function; // the C library's function
    std::string site;     // hex offset in the executable
    long n = 0;           // the how-manyth call of that site
    unsigned flags = 0;   // an open's flags
    bool directory{};     // on a directory (its descriptor, or an open with O_DIRECTORY)
    std::string path;
    std::string place; // the source line of the site, from addr2line
};

std::vector<call_seen> read_calls(const fs::path& log)
{
    std::vector<call_seen> calls;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        call_seen c;
        std::string flags, type;
        fields >> c.kind >> c.function >> c.site >> c.n >> flags >> type;
        c.flags = static_cast<unsigned>(std::stoul(flags, nullptr, 16));
        c.directory = type == "d";
        std::getline(fields >> std::ws, c.path);
        calls.push_back(c);
    }
    return calls;
}

// "output_file.cpp:212" for a site of `program`, by addr2line (the line of the call, just
// before the return address).
std::string place_of(const std::string& program, const std::string& site)
{
    static std::map<std::string, std::string> known;
    const std::string key = program + " " + site;
    if (const auto found = known.find(key); found != known.end())
        return found->second;
    char address[32];
    std::snprintf(address, sizeof address, "0x%lx", std::stoul(site, nullptr, 16) - 1);
    const std::string command = "addr2line -e '" + program + "' " + address;
    std::string place;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        if (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            place = buffer;
        ::pclose(pipe);
    }
    while (!place.empty() && (place.back() == '\n' || place.back() == ' '))
        place.pop_back();
    place = place.substr(place.rfind('/') + 1);
    if (const std::size_t bracket = place.find(" ("); bracket != std::string::npos)
        place.resize(bracket); // "(discriminator 1)"
    return known[key] = place;
}

bool in_file(const call_seen& c, const char* source)
{
    return c.place.rfind(std::string(source) + ":", 0) == 0;
}

// One call a role: calls of a site that differ only in a number in their path (the journals
// looked for at start-up, frame after frame of the journal) are tried once.
std::string role_of(const call_seen& c)
{
    std::string path;
    for (char ch : c.path)
        if (!(ch >= '0' && ch <= '9') || path.empty() || path.back() != '#')
            path += ch >= '0' && ch <= '9' ? '#' : ch;
    return c.kind + " " + c.site + " " + std::to_string(c.flags) + " " + std::to_string(c.directory) + " " + path;
}

// The errors a call can meet: a file made or written can find the disk full or the quota spent;
// any call can meet a failing disk; opening and renaming can be refused; a write or an open of a
// FIFO, and a close, can be interrupted.
std::vector<int> errors_for(const call_seen& c)
{
    if (c.kind == "open") {
        const bool makes = (c.flags & (O_CREAT | O_WRONLY | O_RDWR)) != 0 || c.function == "openat";
#ifdef O_TMPFILE
        const bool unnamed = (c.flags & O_TMPFILE) == O_TMPFILE;
#else
        const bool unnamed = false;
#endif
        if (makes || unnamed)
            return {ENOSPC, EDQUOT, EACCES, EIO, EINTR};
        return {EACCES, EIO};
    }
    if (c.kind == "write")
        return {ENOSPC, EDQUOT, EIO, EINTR};
    if (c.kind == "fsync")
        return {EIO, ENOSPC, EDQUOT};
    if (c.kind == "rename" || c.kind == "linkat")
        return {ENOSPC, EDQUOT, EACCES, EIO};
    if (c.kind == "close")
        return {EIO, ENOSPC, EDQUOT, EINTR};
    return {EIO};
}

// ---------------------------------------------------------------- outputs under test

// A program run, as the case runs it: its exit status and what it printed.
struct run_result {
    std::optional<int> status;
    std::string output;
};

// How a run left the file under test.
enum class file_state { old, fresh, broken };

// One file that a program writes, and how to run the program that writes it.
struct output_case {
    std::string name;    // for the figures: "the game's log"
    std::string program; // the executable, for addr2line
    std::string named;   // what a message about the file must name
    // Fills a fresh directory with what the run finds there, the file's old version included.
    std::function<void(const fs::path&)> prepare;
    // Runs the program in the directory; a GameProcess is made inside, with the shim's settings.
    std::function<run_result(const fs::path&)> run;
    // Which calls write the file under test.
    std::function<bool(const call_seen&)> ours;
    // The file under test after a run, against the old one and the clean run's; and every name
    // left in the directory that should not be there ("" for none).
    std::function<file_state(const fs::path&, const fs::path& clean)> state;
    std::function<std::string(const fs::path&)> leftovers;
};

// The names in `dir` (and its subdirectories, as "games/x") that are not in `allowed`.
std::string names_beyond(const fs::path& dir, const std::set<std::string>& allowed)
{
    std::string beyond;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().lexically_relative(dir).string();
        if (!allowed.contains(name) && !(name.starts_with("font/") || name.starts_with("config")))
            beyond += name + " ";
    }
    return beyond;
}

// The outcome of one fault, and the figures.
struct figures {
    int faults = 0;
    int refused = 0;  // status not 0, the message, the old file whole
    int unsynced = 0; // status not 0, the message, the new file whole (its directory's sync failed)
    int retried = 0;  // EINTR, tried again: as the clean run
    int absorbed = 0; // a directory's descriptor: nothing lost, as the clean run
    int calls = 0;    // calls tried
    std::set<std::string> sites;
};

void print_figures(const output_case& c, const figures& f, bool named_temporaries)
{
    std::printf(
        "fault injection: %s%s: %d faults at %d calls of %zu call sites: %d refused with the old file "
        "whole, %d with the new file whole but its directory not synced, %d interrupted and tried "
        "again, %d on a directory's descriptor with nothing lost\n",
        c.name.c_str(), named_temporaries ? " (named temporaries)" : "", f.faults, f.calls, f.sites.size(), f.refused,
        f.unsynced, f.retried, f.absorbed);
    std::fflush(stdout);
}

std::string error_name(int error)
{
    switch (error) {
    case ENOSPC:
        return "ENOSPC";
    case EDQUOT:
        return "EDQUOT";
    case EACCES:
        return "EACCES";
    case EIO:
        return "EIO";
    case EINTR:
        return "EINTR";
    default:
        return std::to_string(error);
    }
}

// The clean run: `run` once in `dir` under the shim, which lists every call of the program's
// own code; each call comes back with its source place.
std::vector<call_seen> run_clean(const std::string& program, const fs::path& dir, bool named_temporaries,
                                 const std::function<run_result(const fs::path&)>& run, run_result* result)
{
    const fs::path log = dir.parent_path() / (dir.filename().string() + ".calls");
    fs::remove(log);
    *result = under_shim<run_result>({log.string(), "", named_temporaries, ""}, [&] { return run(dir); });
    std::vector<call_seen> calls = read_calls(log);
    fs::remove(log);
    for (call_seen& call : calls)
        call.place = place_of(program, call.site);
    return calls;
}

// The calls to make fail: those `ours` takes, one a role.
std::vector<call_seen> calls_to_try(const std::vector<call_seen>& calls,
                                    const std::function<bool(const call_seen&)>& ours)
{
    std::vector<call_seen> chosen;
    std::set<std::string> roles;
    for (const call_seen& call : calls)
        if (ours(call) && roles.insert(role_of(call)).second)
            chosen.push_back(call);
    return chosen;
}

// A run with `call` failing with `error`, in a fresh directory that `prepare` fills.
run_result run_with_fault(const call_seen& call, int error, bool named_temporaries,
                          const std::function<void(const fs::path&)>& prepare,
                          const std::function<run_result(const fs::path&)>& run, const TempDir& dir)
{
    prepare(dir.path());
    const std::string fault = call.kind + " " + call.site + " " + std::to_string(call.n) + " " + std::to_string(error);
    return under_shim<run_result>({"", fault, named_temporaries, ""}, [&] { return run(dir.path()); });
}

std::string what_fails(const std::string& name, const call_seen& call, int error)
{
    return name + ": " + call.function + " of " + call.path + " at " + call.place + " (call " + std::to_string(call.n) +
           ") fails with " + error_name(error);
}

// Runs the case once clean (listing its calls), then once a fault at each of its calls.
void try_every_fault(const output_case& c, bool named_temporaries = false)
{
    XServer::shared(); // started before the shim is in the environment
    TempDir clean_dir;
    c.prepare(clean_dir.path());
    run_result clean;
    const std::vector<call_seen> calls = run_clean(c.program, clean_dir.path(), named_temporaries, c.run, &clean);
    ASSERT_EQ(clean.status, 0) << clean.output;
    ASSERT_EQ(c.state(clean_dir.path(), clean_dir.path()), file_state::fresh) << "the clean run did not write it";
    figures f;
    for (const call_seen& call : calls_to_try(calls, c.ours)) {
        f.calls++;
        f.sites.insert(call.site);
        for (const int error : errors_for(call)) {
            SCOPED_TRACE(what_fails(c.name, call, error));
            TempDir dir;
            const run_result run = run_with_fault(call, error, named_temporaries, c.prepare, c.run, dir);
            f.faults++;
            ASSERT_TRUE(run.status.has_value()) << "the run did not end:\n" << run.output;
            const file_state state = c.state(dir.path(), clean_dir.path());
            EXPECT_EQ(c.leftovers(dir.path()), "") << run.output;
            ASSERT_NE(state, file_state::broken) << run.output;
            if (*run.status != 0) {
                EXPECT_NE(run.output.find(c.named), std::string::npos) << "the message names no file:\n" << run.output;
                EXPECT_NE(run.output.find(std::strerror(error)), std::string::npos) << "the message says no reason:\n"
                                                                                    << run.output;
                if (state == file_state::old) {
                    f.refused++;
                } else {
                    EXPECT_TRUE(call.kind == "fsync" && call.directory) << "the new file with a failure:\n"
                                                                        << run.output;
                    f.unsynced++;
                }
            } else {
                EXPECT_EQ(state, file_state::fresh) << run.output;
                if (error == EINTR) {
                    f.retried++;
                } else {
                    EXPECT_TRUE(call.directory && call.kind != "fsync") << "a fault with status 0:\n" << run.output;
                    f.absorbed++;
                }
            }
        }
    }
    EXPECT_GT(f.calls, 0) << "no call of the file was seen";
    print_figures(c, f, named_temporaries);
}

// ---------------------------------------------------------------- the programs

// The game: it replays a log that locks a block (so that its journal syncs), is left with Esc,
// and writes omovelog.txt (and, with games/ there, a kept copy).
run_result play_replayed_game(const fs::path& dir)
{
    GameProcess game(dir, {"-fps=600"});
    run_result result;
    if (!game.enter_game() || !game.wait_for_output("End of file reached.\n", 30s)) {
        result.output = game.output();
        return result;
    }
    game.tap(XK_Escape);
    result.status = game.wait_for_exit(10s);
    result.output = game.output();
    return result;
}

const std::string replayed_log = std::string(21, 'S') + "DDS";
const std::string old_log = "the old game";

void prepare_game_dir(const fs::path& dir)
{
    fs::create_directory_symlink(fs::path(MORVAT_SOURCE_DIR) / "font", dir / "font");
    std::ofstream(dir / "imovelog.txt", std::ios::binary) << replayed_log;
    std::ofstream(dir / "omovelog.txt", std::ios::binary) << old_log;
}

file_state state_of_file(const fs::path& file, const std::optional<std::string>& old, const fs::path& clean)
{
    const bool there = fs::exists(file);
    const std::string bytes = there ? read_file(file) : "";
    if (there && bytes == read_file(clean))
        return file_state::fresh;
    if (old ? there && bytes == *old : !there)
        return file_state::old;
    return file_state::broken;
}

bool is_the_games_log(const call_seen& c)
{
    const bool places = in_file(c, "output_file.cpp") || in_file(c, "move_log_files.cpp");
    return places && c.path.find("imovelog.txt") == std::string::npos && c.path.find("/games") == std::string::npos &&
           !c.path.starts_with("games");
}

output_case game_log()
{
    output_case c;
    c.name = "the game's log (omovelog.txt)";
    c.program = MORVAT_GAME_BIN;
    c.named = "\"omovelog.txt\"";
    c.prepare = prepare_game_dir;
    c.run = play_replayed_game;
    c.ours = is_the_games_log;
    c.state = [](const fs::path& dir, const fs::path& clean) {
        return state_of_file(dir / "omovelog.txt", old_log, clean / "omovelog.txt");
    };
    // The journal stays when the log could not be written: it holds the game.
    c.leftovers = [](const fs::path& dir) {
        return names_beyond(dir, {"font", "imovelog.txt", "omovelog.txt", "unsaved-movelog.txt", "config"});
    };
    return c;
}

TEST(FaultInjection, TheGamesLog)
{
    try_every_fault(game_log());
}

// The installed game's copy of the game in games/ (omovelog.txt is written all the same).
TEST(FaultInjection, TheKeptCopyOfTheGame)
{
    output_case c = game_log();
    c.name = "the installed game's kept copy (games/)";
    c.named = "\"games/game-";
    c.prepare = [](const fs::path& dir) {
        prepare_game_dir(dir);
        fs::create_directory(dir / "games");
        std::ofstream(dir / "games" / "game-2000-01-01-000000.txt") << old_log;
    };
    c.ours = [](const call_seen& call) {
        const bool places = in_file(call, "output_file.cpp") || in_file(call, "finished_games.cpp");
        return places && (call.path.find("/games") != std::string::npos || call.path.starts_with("games"));
    };
    // The copy's file has the time of its end in its name: the newest of games/ is the new one.
    c.state = [](const fs::path& dir, const fs::path& clean) {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(dir / "games"))
            kept.push_back(entry.path());
        std::sort(kept.begin(), kept.end());
        std::string clean_copy;
        for (const auto& entry : fs::directory_iterator(clean / "games"))
            if (entry.path().filename() != "game-2000-01-01-000000.txt")
                clean_copy = read_file(entry.path());
        if (read_file(dir / "omovelog.txt") != read_file(clean / "omovelog.txt") || kept.empty() ||
            read_file(kept.front()) != old_log)
            return file_state::broken;
        if (kept.size() == 1)
            return file_state::old;
        return kept.size() == 2 && read_file(kept.back()) == clean_copy ? file_state::fresh : file_state::broken;
    };
    c.leftovers = [](const fs::path& dir) {
        std::set<std::string> allowed = {"font", "imovelog.txt", "omovelog.txt", "games",
                                         "games/game-2000-01-01-000000.txt"};
        for (const auto& entry : fs::directory_iterator(dir / "games"))
            if (entry.path().filename().string().starts_with("game-"))
                allowed.insert("games/" + entry.path().filename().string());
        return names_beyond(dir, allowed);
    };
    try_every_fault(c);
}

// The journal: each failure is told, and the game goes on and writes its log; the journal is
// a second copy, so its failure leaves the status at 0.
TEST(FaultInjection, TheJournal)
{
    XServer::shared();
    TempDir clean_dir;
    prepare_game_dir(clean_dir.path());
    run_result clean;
    const std::vector<call_seen> calls =
        run_clean(MORVAT_GAME_BIN, clean_dir.path(), false, play_replayed_game, &clean);
    ASSERT_EQ(clean.status, 0) << clean.output;
    const std::vector<call_seen> tried =
        calls_to_try(calls, [](const call_seen& call) { return in_file(call, "journal.cpp"); });
    int faults = 0, told = 0, absorbed = 0;
    std::set<std::string> sites;
    for (const call_seen& call : tried) {
        sites.insert(call.site);
        for (const int error : errors_for(call)) {
            if (error == EINTR)
                continue; // the journal is a regular file, opened without waiting: no call of it waits
            SCOPED_TRACE(what_fails("the journal", call, error));
            TempDir dir;
            const run_result run = run_with_fault(call, error, false, prepare_game_dir, play_replayed_game, dir);
            faults++;
            ASSERT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(read_file(dir.path() / "omovelog.txt"), read_file(clean_dir.path() / "omovelog.txt"));
            EXPECT_EQ(names_beyond(dir.path(), {"font", "imovelog.txt", "omovelog.txt", "config"}), "");
            const bool said = (run.output.find("Journal \"unsaved-movelog") != std::string::npos ||
                               run.output.find("Could not look at journal \"unsaved-movelog") != std::string::npos) &&
                              run.output.find(std::strerror(error)) != std::string::npos;
            if (said) {
                told++;
            } else {
                // Only what carries no commands may fail unsaid: the directory's descriptor opened
                // and closed for the sync of the new journal's name, and the journal's close once
                // it is removed.
                EXPECT_TRUE((call.directory && call.kind != "fsync") || call.kind == "close") << run.output;
                absorbed++;
            }
        }
    }
    EXPECT_FALSE(tried.empty());
    std::printf(
        "fault injection: the journal: %d faults at %zu calls of %zu call sites: %d told with the game "
        "going on and its log written whole (status 0), %d on a directory's descriptor or the journal's "
        "last close with nothing lost\n",
        faults, tried.size(), sites.size(), told, absorbed);
}

// ---------------------------------------------------------------- the tools

// A tool that opens no window, run to its end.
run_result run_tool_in(const fs::path& dir, const std::string& program, const std::vector<std::string>& args)
{
    GameProcess tool(dir, args, program);
    run_result result;
    result.status = tool.wait_for_exit(120s);
    result.output = tool.output();
    return result;
}

output_case tool_output(const std::string& name, const std::string& program, const std::string& out,
                        const std::vector<std::string>& args, const std::string& input_name, const std::string& input)
{
    output_case c;
    c.name = name;
    c.program = program;
    c.named = "\"" + out + "\"";
    c.prepare = [=](const fs::path& dir) {
        std::ofstream(dir / input_name, std::ios::binary) << input;
        std::ofstream(dir / out, std::ios::binary) << "the old " + out;
    };
    c.run = [=](const fs::path& dir) { return run_tool_in(dir, program, args); };
    c.ours = [](const call_seen& call) {
        return in_file(call, "output_file.cpp") || in_file(call, "move_log_files.cpp");
    };
    c.state = [=](const fs::path& dir, const fs::path& clean) {
        return state_of_file(dir / out, "the old " + out, clean / out);
    };
    c.leftovers = [=](const fs::path& dir) { return names_beyond(dir, {input_name, out}); };
    return c;
}

std::string recorded_game()
{
    return read_file(fs::path(MORVAT_SOURCE_DIR) / "tests" / "data" / "holds_and_clear.log");
}

std::vector<output_case> tool_outputs()
{
    const std::string two_bars = "AAA" + std::string(19, 'S') + "D" + std::string(19, 'S');
    return {
        tool_output("morvat-replay -o", MORVAT_REPLAY_BIN, "out.log", {"-o", "out.log", "game.log"}, "game.log",
                    recorded_game()),
        tool_output("morvat-replay -png", MORVAT_REPLAY_BIN, "out.png", {"-png", "out.png", "game.log"}, "game.log",
                    recorded_game()),
        tool_output("morvat-replay -gif", MORVAT_REPLAY_BIN, "out.gif", {"-gif", "out.gif", "game.log"}, "game.log",
                    recorded_game()),
        tool_output("morvat-solve -o", MORVAT_SOLVE_BIN, "out.log",
                    {"-longboi", "-threads", "1", "-o", "out.log", "pc", "bars.log"}, // one answer, always
                    "bars.log", two_bars),
    };
}

TEST(FaultInjection, TheToolsOutputs)
{
    for (const output_case& c : tool_outputs()) {
        SCOPED_TRACE(c.name);
        try_every_fault(c);
    }
}

// The same where the file system has no unnamed files: the temporaries are named.
TEST(FaultInjection, TheToolsOutputsWithNamedTemporaries)
{
    for (const output_case& c : tool_outputs()) {
        SCOPED_TRACE(c.name);
        try_every_fault(c, true);
    }
}

// The viewer on game.log: the keys, once it has opened the log, then Esc once it has said `said`.
run_result run_viewer(const fs::path& dir, const std::vector<std::string>& args, const std::vector<KeySym>& keys,
                      const std::string& said)
{
    GameProcess view(dir, args, MORVAT_VIEW_BIN, "Morvat Quob replay viewer");
    run_result result;
    if (view.wait_for_output("Opened \"game.log\"", 15s)) {
        view.window();
        for (const KeySym key : keys)
            view.tap(key);
        if (view.wait_for_output(said, 10s))
            view.tap(XK_Escape);
        result.status = view.wait_for_exit(10s);
    }
    result.output = view.output();
    return result;
}

// The viewer's B: the play-on log, written only where no file has its name.
TEST(FaultInjection, TheViewersPlayOnLog)
{
    output_case c;
    c.name = "morvat-view's B (imovelog.txt)";
    c.program = MORVAT_VIEW_BIN;
    c.named = "imovelog.txt";
    c.prepare = [](const fs::path& dir) {
        fs::create_directory_symlink(fs::path(MORVAT_SOURCE_DIR) / "font", dir / "font");
        std::ofstream(dir / "game.log", std::ios::binary) << recorded_game();
    };
    c.run = [](const fs::path& dir) { return run_viewer(dir, {"game.log"}, {XK_End, XK_b}, "imovelog.txt"); };
    c.ours = [](const call_seen& call) { return in_file(call, "output_file.cpp"); };
    c.state = [](const fs::path& dir, const fs::path& clean) {
        return state_of_file(dir / "imovelog.txt", std::nullopt, clean / "imovelog.txt");
    };
    c.leftovers = [](const fs::path& dir) { return names_beyond(dir, {"font", "game.log", "imovelog.txt", "config"}); };
    try_every_fault(c);
}

// ---------------------------------------------------------------- memory

// The solver's table of positions searched is its one large allocation: when it cannot be had,
// morvat-solve says so and ends with status 1, OUT as it was and nothing beside it; the viewer's
// F says so, shows the log as it was, and the viewer ends with status 1.
TEST(FaultInjection, ASearchWithoutMemoryIsSaidAndFails)
{
    XServer::shared();
    const std::string two_bars = "AAA" + std::string(19, 'S') + "D" + std::string(19, 'S');
    TempDir dir;
    std::ofstream(dir.path() / "bars.log", std::ios::binary) << two_bars;
    std::ofstream(dir.path() / "out.log", std::ios::binary) << "the old answer";
    std::ofstream(dir.path() / "game.log", std::ios::binary) << two_bars;
    fs::create_directory_symlink(fs::path(MORVAT_SOURCE_DIR) / "font", dir.path() / "font");
    const shim_setting no_memory{"", "", false, std::to_string(8 << 20)};

    const run_result solved = under_shim<run_result>(no_memory, [&] {
        return run_tool_in(dir.path(), MORVAT_SOLVE_BIN,
                           {"-longboi", "-threads", "1", "-o", "out.log", "pc", "bars.log"});
    });
    EXPECT_EQ(solved.status, 1) << solved.output;
    EXPECT_NE(solved.output.find("morvat-solve: not enough memory for the search to go on"), std::string::npos)
        << solved.output;
    EXPECT_EQ(read_file(dir.path() / "out.log"), "the old answer");

    const run_result viewed = under_shim<run_result>(no_memory, [&] {
        return run_viewer(dir.path(), {"-longboi", "game.log"}, {XK_f}, "Not enough memory");
    });
    EXPECT_EQ(viewed.status, 1) << viewed.output;
    EXPECT_NE(viewed.output.find("Not enough memory to find a perfect clear from byte 0.\n"), std::string::npos)
        << viewed.output;
    EXPECT_EQ(names_beyond(dir.path(), {"bars.log", "out.log", "game.log", "font", "config"}), "");
}

} // namespace
} // namespace e2e
