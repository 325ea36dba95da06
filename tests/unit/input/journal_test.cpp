// The recovery journal, without a window: it follows the move log frame by frame (loads
// included), syncs on locks and once a second, survives a failing disk, and at start-up a
// left-over journal becomes a recovered log while a running game's journal is left alone.
#include "game/game.h"
#include "input/journal.h"
#include "rules_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace rules_test;

std::string file_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// What `run` prints on stdout. A pipe takes it, not a file: the failure test limits the size
// of the files this process may write.
std::string stdout_of(const std::function<void()>& run)
{
    int ends[2];
    if (pipe(ends) != 0) {
        ADD_FAILURE() << "no pipe";
        return "";
    }
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(ends[1], 1);
    close(ends[1]);
    run();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(ends[0]);
    return text;
}

// The recovery lines of the output, each checked whole: how many commands, and where.
struct recovery {
    std::string commands;
    std::string name;
};
std::vector<recovery> recoveries_in(const std::string& out)
{
    const std::string opening = "Recovered ";
    const std::string middle = " commands of an unfinished game into \"";
    const std::string closing = "\" (copy it to imovelog.txt to replay it).";
    std::vector<recovery> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t count_end = line.find(middle);
        const std::size_t name_end = line.rfind(closing);
        if (line.rfind(opening, 0) != 0 || count_end == std::string::npos || name_end == std::string::npos ||
            name_end + closing.size() != line.size()) {
            ADD_FAILURE() << "not a recovery line: " << line;
            continue;
        }
        const std::size_t name_start = count_end + middle.size();
        found.push_back(
            {line.substr(opening.size(), count_end - opening.size()), line.substr(name_start, name_end - name_start)});
    }
    return found;
}

// Every test runs in a fresh directory of its own, as the game runs in its directory.
class Journal : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        rules_messages = 0;
        char pattern[] = "/tmp/morvat-journal-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        old_dir_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        close_journal(1);
        fs::current_path(old_dir_);
        fs::remove_all(dir_);
        reset_game_state();
    }

    // The names in the directory, sorted.
    std::string names() const
    {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            found.insert(entry.path().filename().string());
        }
        std::string text;
        for (const std::string& name : found) {
            text += name + " ";
        }
        return text;
    }

    fs::path dir_;
    fs::path old_dir_;
};

// A frame of the game loop: some commands, saves and loads, then the journal's turn.
// In `actions` a letter is a command, 's' saves and 'l' loads the selected slot, a digit
// selects the slot.
void play_frame(const std::string& actions, uint32_t now)
{
    for (char c : actions) {
        if (c == 's') {
            save_game_state();
        } else if (c == 'l') {
            load_game_state();
        } else if (c >= '0' && c <= '9') {
            save_index = c - '0';
        } else {
            run_commands(std::string(1, c));
        }
    }
    keep_journal(now);
}

TEST_F(Journal, FollowsTheLogThroughLoadsThatCutItBack)
{
    spawn_block();
    open_journal(0);
    ASSERT_GE(journal_fd, 0);
    EXPECT_EQ(journal_name, std::string("unsaved-movelog.txt"));
    struct Frame {
        const char* actions;
        const char* journal; // what the file holds after the frame
    };
    // Markers and holds are always recorded, so every character is known in advance.
    const Frame frames[] = {
        {"", ""},
        {"[[", "[["},
        {"1s]]]", "[[]]]"},
        {"1l", "[["}, // a load cuts the file back
        {"C", "[[C"},
        {"1l]", "[[]"}, // load, then as many commands as it dropped: other characters
        {"2s[[[", "[[][[["},
        {"2l]]]", "[[]]]]"},   // the same again over three characters
        {"2l]", "[[]]"},       // load, then fewer commands than it dropped
        {"2lCCCC", "[[]CCCC"}, // and more than it dropped
        {"1l2l", "[[]"},       // two loads, the lower first
        {"2l1l[", "[[["},      // two loads, the lower last
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.actions);
        play_frame(frame.actions, 0);
        EXPECT_EQ(file_text("unsaved-movelog.txt"), frame.journal);
        EXPECT_EQ(recorded_log(), frame.journal);
    }
}

// Random frames of moves, holds, markers, saves and loads in several slots: after every
// frame the file is the log, character for character.
TEST_F(Journal, EqualsTheLogAfterEveryFrameOfARandomGame)
{
    const char choices[] = "WSADXZC[]sl0123";
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> pick(0, sizeof choices - 2);
    std::uniform_int_distribution<int> frame_size(0, 6);
    spawn_block();
    open_journal(0);
    ASSERT_GE(journal_fd, 0);
    int32_t loads = 0;
    for (int frame = 0; frame < 3000; frame++) {
        std::string actions;
        for (int n = frame_size(random); n > 0; n--) {
            actions += choices[pick(random)];
        }
        loads += static_cast<int32_t>(std::count(actions.begin(), actions.end(), 'l'));
        play_frame(actions, static_cast<uint32_t>(frame) * 16u);
        ASSERT_EQ(file_text("unsaved-movelog.txt"), recorded_log()) << "frame " << frame << ": " << actions;
    }
    EXPECT_GT(loads, 100);
    EXPECT_GT(move_count, 500);
}

// One frame's write crosses the end of the log's first page; then a load from beyond the
// page end back below it.
TEST_F(Journal, FollowsTheLogAcrossThePageEnd)
{
    open_journal(0);
    ASSERT_GE(journal_fd, 0);
    while (move_count < move_log_size - 3) {
        record_move('[');
    }
    keep_journal(0);
    save_game_state();
    for (int i = 0; i < 7; i++) {
        record_move(']');
    }
    keep_journal(0);
    std::string expected(move_log_size - 3, '[');
    EXPECT_EQ(file_text("unsaved-movelog.txt"), expected + "]]]]]]]");
    load_game_state();
    record_move('C');
    keep_journal(0);
    EXPECT_EQ(file_text("unsaved-movelog.txt"), expected + "C");
}

TEST_F(Journal, SyncsWhenABlockLocksAndOtherwiseAtMostOnceASecond)
{
    spawn_block();
    open_journal(0xFFFFFC00u); // 1024 ms before the clock wraps
    ASSERT_GE(journal_fd, 0);
    const int32_t syncs_before = journal_syncs;
    struct Frame {
        const char* commands;
        uint32_t now;
        int32_t syncs;
    };
    const Frame frames[] = {
        {"", 0xFFFFFE00u, 0},                                           // nothing new: nothing to sync
        {"[", 0xFFFFFE10u, 0},                                          // a command, 0.5 s after the last sync
        {"]", 0xFFFFFF00u, 0}, {"[", 0x00000000u, 1},                   // a second has passed, across the wrap
        {"]", 0x00000010u, 1}, {"SSSSSSSSSSSSSSSSSSS", 0x00000020u, 2}, // the block lands and locks
        {"[", 0x00000030u, 2}, {"", 0x00000500u, 3}, // the last move reaches the disk within a second
        {"", 0x00000FFFu, 3},                        // nothing more to sync
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.commands);
        play_frame(frame.commands, frame.now);
        EXPECT_EQ(journal_syncs - syncs_before, frame.syncs);
    }
    EXPECT_EQ(blocks_locked, 1);
}

TEST_F(Journal, IsRemovedWhenTheMoveLogIsSavedAndKeptWhenItIsNot)
{
    for (int saved : {1, 0}) {
        SCOPED_TRACE(saved);
        reset_game_state();
        rules_messages = 0;
        open_journal(0);
        ASSERT_GE(journal_fd, 0);
        play_frame("[]", 0);
        record_move('C'); // recorded in the last frame, after the journal's turn
        const std::string out = stdout_of([&] { close_journal(saved); });
        EXPECT_EQ(journal_fd, -1);
        if (saved) {
            EXPECT_FALSE(fs::exists("unsaved-movelog.txt"));
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(file_text("unsaved-movelog.txt"), "[]C");
            EXPECT_EQ(out,
                      "The 3 commands of this game are kept in \"unsaved-movelog.txt\" (copy it to "
                      "imovelog.txt to replay them).\n");
        }
    }
}

// A file size limit stands in for a full disk: the first write is cut short, the next one
// fails. That is said once, the game goes on, and the file keeps what it holds.
TEST_F(Journal, AFailingWriteIsReportedOnceAndTheGameGoesOn)
{
    open_journal(0);
    ASSERT_GE(journal_fd, 0);
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 4;
    const std::string out = stdout_of([&] {
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        play_frame("[][][]", 0);
        play_frame("[", 0);
        play_frame("[]", 0);
        setrlimit(RLIMIT_FSIZE, &old_limit);
    });
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(out,
              "Journal \"unsaved-movelog.txt\" could not be written: File too large. The game goes on "
              "without it.\n");
    EXPECT_EQ(move_count, 9);
    EXPECT_EQ(file_text("unsaved-movelog.txt"), "[][]");
    EXPECT_EQ(stdout_of([] { close_journal(0); }),
              "Only the first 4 commands of this game are kept, in \"unsaved-movelog.txt\".\n");
    EXPECT_EQ(file_text("unsaved-movelog.txt"), "[][]");
}

TEST_F(Journal, ThatCannotBeCreatedIsReportedAndNothingIsWritten)
{
    fs::create_directory("unsaved-movelog.txt");
    const std::string out = stdout_of([] {
        open_journal(0);
        play_frame("[]", 0);
        close_journal(0);
    });
    EXPECT_EQ(out,
              "Journal \"unsaved-movelog.txt\" could not be created: Is a directory. The game goes on without it.\n");
    EXPECT_EQ(journal_fd, -1);
    EXPECT_EQ(names(), "unsaved-movelog.txt ");
    EXPECT_TRUE(fs::is_empty("unsaved-movelog.txt"));
}

TEST_F(Journal, RecoveredNamesTellTheTimeAndNeverRepeat)
{
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t when = 1797402600; // 2026-12-16 06:30:00 UTC
    char name[80];
    format_recovered_name(name, sizeof name, when, 0);
    EXPECT_EQ(std::string(name), "recovered-movelog-2026-12-16-063000.txt");
    format_recovered_name(name, sizeof name, when, 1);
    EXPECT_EQ(std::string(name), "recovered-movelog-2026-12-16-063000-2.txt");
    format_journal_name(name, sizeof name, 0);
    EXPECT_EQ(std::string(name), "unsaved-movelog.txt");
    format_journal_name(name, sizeof name, journal_name_count - 1);
    EXPECT_EQ(std::string(name), "unsaved-movelog-9.txt");
}

// Journals of games that ended without their shutdown: a full one and the third name become
// recovered logs (never over an existing recovered file: these get "-2" and "-3"), an empty
// one is removed, and one that a running game holds is left alone.
TEST_F(Journal, LeftOversAreRecoveredAndARunningGamesJournalIsLeftAlone)
{
    const std::time_t now = std::time(nullptr);
    char taken[80];
    for (std::time_t second : {now, now + 1}) { // the recovery may fall into the next second
        format_recovered_name(taken, sizeof taken, second, 0);
        write_text(taken, "an older recovered game");
    }
    write_text("unsaved-movelog.txt", "SSSDA");
    write_text("unsaved-movelog-2.txt", "");
    write_text("unsaved-movelog-3.txt", "C[]");
    write_text("unsaved-movelog-4.txt", "WW");
    const int running_game = open("unsaved-movelog-4.txt", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(running_game, LOCK_EX | LOCK_NB), 0);

    const std::string out = stdout_of(recover_left_over_journals);
    close(running_game);

    const std::vector<recovery> said = recoveries_in(out);
    ASSERT_EQ(said.size(), 2u) << out;
    EXPECT_EQ(said[0].commands, "5");
    EXPECT_EQ(said[1].commands, "3");
    // recovered-movelog-YYYY-MM-DD-HHMMSS-2.txt: the time's name and the next free number
    const std::string first_name = said[0].name.substr(0, said[0].name.size() - 6);
    ASSERT_EQ(first_name.size(), 18u + 17u) << said[0].name;
    EXPECT_EQ(first_name.substr(0, 18), "recovered-movelog-");
    EXPECT_EQ(said[0].name, first_name + "-2.txt");
    EXPECT_EQ(said[1].name, first_name + "-3.txt");
    EXPECT_EQ(file_text(first_name + ".txt"), "an older recovered game");
    EXPECT_EQ(file_text(said[0].name), "SSSDA");
    EXPECT_EQ(file_text(said[1].name), "C[]");
    EXPECT_EQ(file_text("unsaved-movelog-4.txt"), "WW");
    EXPECT_FALSE(fs::exists("unsaved-movelog.txt"));
    EXPECT_FALSE(fs::exists("unsaved-movelog-2.txt"));
    EXPECT_FALSE(fs::exists("unsaved-movelog-3.txt"));
}

// A second game in the same directory keeps its own journal under the next name; a journal
// left over at the moment the game loop starts is recovered first.
TEST_F(Journal, ASecondGameTakesTheNextNameAndALeftOverIsRecoveredFirst)
{
    write_text("unsaved-movelog.txt", "");
    const int first_game = open("unsaved-movelog.txt", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(first_game, LOCK_EX | LOCK_NB), 0);
    write_text("unsaved-movelog-2.txt", "DDD");

    const std::string out = stdout_of([] { open_journal(0); });
    EXPECT_EQ(journal_name, std::string("unsaved-movelog-2.txt"));
    EXPECT_NE(out.find("Recovered 3 commands of an unfinished game into \"recovered-movelog-"), std::string::npos)
        << out;
    play_frame("[", 0);
    EXPECT_EQ(file_text("unsaved-movelog-2.txt"), "[");
    EXPECT_EQ(file_text("unsaved-movelog.txt"), "");
    // The first game's journal is not taken for a left-over while it runs.
    EXPECT_EQ(stdout_of(recover_left_over_journals), "");
    EXPECT_TRUE(fs::exists("unsaved-movelog.txt"));
    EXPECT_TRUE(fs::exists("unsaved-movelog-2.txt"));
    close(first_game);
}

} // namespace
