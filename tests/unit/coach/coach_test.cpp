// The coach against the rules and against morvat-replay: on hundreds of random games the figures
// of every lock are morvat-replay -pieces' own; a retried game's log is the log the rules give
// for the commands kept and replays to exactly the game shown; retry at the first block, after a
// hold and after a load; strict practice; the fewest shown; memory bounded in a long game.
#include "coach/coach.h"
#include "coach/coach_state.h"
#include "game/game.h"
#include "input/input.h"
#include "rules_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rules_test::differences;
using rules_test::game_with_log;

// A new game as the game loop starts one, with the coach as given.
void start_game(coach_setting setting, int32_t first_type = 0, int32_t type_count = block_type_total)
{
    reset_game_state();
    reset_coach();
    rules_messages = 0;
    coach_chosen = setting;
    block_type = first_type;
    block_type_count = type_count;
    spawn_block();
    start_coaching();
    take_coach_news();
}

const coach_setting coach_on{coach_mode::on, 0};

int32_t command_with_character(char c)
{
    for (int32_t command = 0; command < command_count; command++) {
        if (game_commands[command].character == c) {
            return command;
        }
    }
    return -1;
}

std::vector<std::string> said; // every line the coach said since the test began its game

// A key pressed, as the game loop carries it out: the coach around the command, carried out as
// the controls carry it out. 'R' stands for retry-block and 'G' for show-fewest here.
void press(char c)
{
    coach_before_command();
    int32_t command = command_with_character(c);
    if (c == 'R') {
        command = command_retry_block;
        coach_retry_block();
    } else if (c == 'G') {
        command = command_show_fewest;
        coach_show_fewest();
    } else if (c >= '0' && c <= '9') {
        move_id = c;
        save_index = c - '0';
    } else if (c == 'I') {
        move_id = c;
        save_game_state();
    } else if (c == 'P') {
        move_id = c;
        load_game_state();
    } else {
        move_id = c;
        carry_out_logged_command();
    }
    coach_after_command(command, command_source::key);
    for (std::string& line : take_coach_news().lines) {
        said.push_back(std::move(line));
    }
}

void press_all(const std::string& keys)
{
    for (const char c : keys) {
        press(c);
    }
}

// A player who presses at random: mostly down while the block is high, and near the stack moves
// aside, turns, up-moves and holds as often as down; now and then a retry when `retries`.
char random_key(std::mt19937& random, bool retries)
{
    if (retries && random() % 40 == 0) {
        return 'R';
    }
    if (main_block.y < 10 && random() % 3 != 0) {
        return 'S';
    }
    return "SSSSSAADDXZWC"[random() % 13];
}

// ---------------------------------------------------------------- morvat-replay -pieces

struct scratch_dir {
    std::filesystem::path path;
    scratch_dir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvat-coach-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~scratch_dir() { std::filesystem::remove_all(path); }
};

// Each lock of `log` as morvat-replay -pieces gives it: the coach's line for it, by the position
// just after it.
std::map<int32_t, std::string> pieces_of(const scratch_dir& dir, const std::string& log, const char* option)
{
    const std::filesystem::path file = dir.path / "game.log";
    std::ofstream(file, std::ios::binary) << log;
    const std::string command = std::string(MORVAT_REPLAY_BIN) + " " + option + " -pieces " + file.string();
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string out;
    char chunk[4096];
    for (size_t got = 0; pipe != nullptr && (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        out.append(chunk, got);
    }
    EXPECT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0) << command;
    std::map<int32_t, std::string> locks;
    std::istringstream rows(out);
    std::string row;
    std::getline(rows, row); // the header
    for (int32_t number = 1; std::getline(rows, row); number++) {
        std::istringstream fields(row);
        long long byte = 0;
        std::string block, rows_cleared, score, lines, combo, back_to_back, used, fewest;
        fields >> byte >> block >> rows_cleared >> score >> lines >> combo >> back_to_back >> used >> fewest;
        locks[static_cast<int32_t>(byte + 1)] =
            "Lock " + std::to_string(number) + " (" + block + "): " + used + " commands, fewest " + fewest + ".";
    }
    return locks;
}

// The coach's kept locks as lines, by their positions.
std::map<int32_t, std::string> coached_locks()
{
    std::map<int32_t, std::string> locks;
    for (const coached_lock& lock : coach_now.locks) {
        locks[lock.end] = "Lock " + std::to_string(lock.number) + " (" + lock.letter() +
                          "): " + std::to_string(lock.used) + " commands, fewest " + std::to_string(lock.fewest) + ".";
    }
    return locks;
}

// The last line the coach said of each lock number the game has kept: after retries, the one of
// the lock kept.
std::map<std::string, std::string> last_said_of_each_lock()
{
    std::map<std::string, std::string> last;
    for (const std::string& line : said) {
        if (line.starts_with("Lock ") && line.find(" commands, fewest ") != std::string::npos &&
            std::stoll(line.substr(5)) <= coach_game_totals().locks) {
            last[line.substr(0, line.find(' ', 5))] = line;
        }
    }
    return last;
}

std::map<std::string, std::string> by_number(const std::map<int32_t, std::string>& locks)
{
    std::map<std::string, std::string> numbered;
    for (const auto& [end, line] : locks) {
        numbered[line.substr(0, line.find(' ', 5))] = line;
    }
    return numbered;
}

// Hundreds of random games in the three cycles, some with retries: every lock the coach said and
// kept is the lock morvat-replay -pieces gives for the game's log, at the same position.
TEST(CoachDifferential, EveryLockIsMorvatReplaysPiecesLockByLock)
{
    struct cycle {
        const char* option;
        int32_t first_type, type_count;
    };
    const cycle cycles[] = {{"", 0, block_type_total}, {"-longboi", 0, 1}, {"-tgirl", 1, 1}};
    scratch_dir dir;
    std::mt19937 random(31);
    int64_t locks_compared = 0;
    for (int round = 0; round < 240; round++) {
        const cycle& c = cycles[round % 3];
        const bool retries = round % 4 == 3;
        start_game(coach_on, c.first_type, c.type_count);
        said.clear();
        for (int i = 0; i < 500; i++) {
            press(random_key(random, retries));
        }
        SCOPED_TRACE("round " + std::to_string(round) + " " + c.option + ": " + rules_test::recorded_log());
        const std::map<int32_t, std::string> expected = pieces_of(dir, rules_test::recorded_log(), c.option);
        ASSERT_EQ(coached_locks(), expected);
        ASSERT_EQ(last_said_of_each_lock(), by_number(expected));
        ASSERT_EQ(coach_game_totals().locks, static_cast<int64_t>(expected.size()));
        locks_compared += static_cast<int64_t>(expected.size());
    }
    EXPECT_GT(locks_compared, 2000);
}

// ---------------------------------------------------------------- retry

// The commands kept, as the test works them out from the rules alone: the commands that took
// effect, less those from where the block locked last came into play at each retry.
struct kept_commands {
    std::string log;
    std::vector<size_t> locks_came_in; // where each kept lock's block came into play
    size_t came_in = 0;                // where the block in play came in
};

void press_and_keep(char c, kept_commands* kept)
{
    if (c == 'R') {
        if (!kept->locks_came_in.empty()) {
            kept->came_in = kept->locks_came_in.back();
            kept->locks_came_in.pop_back();
            kept->log.resize(kept->came_in);
        }
        press(c);
        return;
    }
    const int32_t count = move_count;
    const int32_t locks = blocks_locked;
    press(c);
    if (move_count == count) {
        return;
    }
    kept->log += c;
    if (blocks_locked != locks) {
        kept->locks_came_in.push_back(kept->came_in);
        kept->came_in = kept->log.size();
    } else if (c == 'C') {
        kept->came_in = kept->log.size();
    }
}

TEST(CoachRetry, ARetriedGameLogsTheCommandsKeptAndReplaysToTheGameShown)
{
    std::mt19937 random(47);
    int64_t retried = 0;
    for (int round = 0; round < 60; round++) {
        start_game(coach_on, round % 3 == 2 ? 1 : 0, round % 3 == 0 ? block_type_total : 1);
        said.clear();
        kept_commands kept;
        for (int i = 0; i < 600; i++) {
            // Runs of retries too: each goes one lock further back.
            press_and_keep(random() % 60 == 0 ? 'R' : random_key(random, true), &kept);
        }
        const game_with_log shown = game_with_log::take();
        ASSERT_EQ(shown.log, kept.log) << "round " << round;
        const int32_t first_type = round % 3 == 2 ? 1 : 0;
        const int32_t type_count = round % 3 == 0 ? block_type_total : 1;
        reset_game_state();
        rules_messages = 0;
        block_type = first_type;
        block_type_count = type_count;
        spawn_block();
        rules_test::run_commands(kept.log);
        EXPECT_EQ(differences(shown, game_with_log::take(), false), "") << "round " << round;
        retried += std::count_if(said.begin(), said.end(), [](const std::string& l) { return l.starts_with("Retry"); });
    }
    EXPECT_GT(retried, 150);
}

TEST(CoachRetry, AtTheFirstBlockItSaysSoAndChangesNothing)
{
    start_game(coach_on);
    press_all("SSSAX");
    said.clear();
    const game_with_log before = game_with_log::take();
    press('R');
    EXPECT_EQ(said, std::vector<std::string>{"Nothing to retry: no block has locked yet."});
    EXPECT_EQ(differences(before, game_with_log::take()), "");
}

// The block that locked came in by a hold: a retry goes back to just after the hold, with the
// block held then still held; the next retry finds no lock before it.
TEST(CoachRetry, AfterAHoldItGoesBackToWhereTheHeldBlockCameIn)
{
    start_game(coach_on);
    press_all("SSSDC");
    const game_with_log after_hold = game_with_log::take();
    press_all("XSSSSSSSSSSSSSSSSSSSSSSSS");
    ASSERT_EQ(coach_game_totals().locks, 1);
    said.clear();
    press('R');
    EXPECT_EQ(said, std::vector<std::string>{"Retry lock 1 (T): back to byte 5, where it came into play."});
    EXPECT_EQ(differences(after_hold, game_with_log::take()), "");
    EXPECT_EQ(hold_block.id, 'I');
    EXPECT_EQ(coach_game_totals().locks, 0);
    press('R');
    EXPECT_EQ(said.back(), "Nothing to retry: no block has locked yet.");
}

// A slot's load: the coach's figures are the slot's, and a retry goes back no further.
TEST(CoachRetry, AfterALoadItGoesBackNoFurtherThanTheSlot)
{
    start_game(coach_on);
    press_all(std::string(19, 'S'));
    press('I');
    press_all(std::string(18, 'S'));
    ASSERT_EQ(coach_game_totals().locks, 2);
    press('P');
    EXPECT_EQ(coach_game_totals().locks, 1);
    said.clear();
    press('R');
    EXPECT_EQ(said, std::vector<std::string>{"Nothing to retry: a retry goes back no further than the slot loaded."});
    press_all(std::string(18, 'S'));
    EXPECT_EQ(said.back(), "Lock 2 (T): 18 commands, fewest 18.");
}

// ---------------------------------------------------------------- strict practice

// From a new game: the first block (I) locked where the fewest put it, moved aside and back
// first `detour` times (two extra commands each).
std::string with_detours(int detours)
{
    std::string keys;
    for (int i = 0; i < detours; i++) {
        keys += "AD";
    }
    return keys + std::string(19, 'S');
}

TEST(CoachStrict, PutsBackABlockThatTookMoreThanTheAllowedExtra)
{
    struct strict_case {
        int32_t allowed;
        int detours;
        bool put_back;
    };
    const strict_case cases[] = {{0, 0, false}, {0, 1, true}, {2, 1, false}, {3, 2, true}, {4, 2, false}};
    for (const strict_case& c : cases) {
        SCOPED_TRACE("strict:" + std::to_string(c.allowed) + ", " + std::to_string(2 * c.detours) + " extra");
        start_game({coach_mode::strict, c.allowed});
        const game_with_log start = game_with_log::take();
        said.clear();
        press_all(with_detours(c.detours));
        const std::string lock_line = "Lock 1 (I): " + std::to_string(19 + 2 * c.detours) + " commands, fewest 19.";
        if (c.put_back) {
            EXPECT_EQ(said, (std::vector<std::string>{
                                lock_line, "Strict practice: lock 1 (I) took " + std::to_string(19 + 2 * c.detours) +
                                               " commands, fewest 19: " + std::to_string(2 * c.detours) + " extra, " +
                                               std::to_string(c.allowed) + " allowed. It is put back to try again."}));
            EXPECT_EQ(differences(start, game_with_log::take()), "");
            EXPECT_EQ(coach_game_totals().locks, 0);
        } else {
            EXPECT_EQ(said, std::vector<std::string>{lock_line});
            EXPECT_EQ(coach_game_totals().locks, 1);
        }
    }
}

// Strict practice leaves a replay's locks alone: they are the game recorded.
TEST(CoachStrict, LeavesTheReplaysLocksAlone)
{
    start_game({coach_mode::strict, 0});
    for (const char c : with_detours(1)) {
        coach_before_command();
        carry_out_replayed_byte(static_cast<unsigned char>(c));
        coach_after_command(command_of_byte(static_cast<unsigned char>(c)), command_source::replay);
    }
    EXPECT_EQ(coach_game_totals().locks, 1);
    EXPECT_EQ(coach_game_totals().extra, 2);
}

TEST(CoachSummary, CountsOneLockAndOneCommandInTheSingular)
{
    start_game(coach_on);
    press_all(with_detours(1));
    EXPECT_TRUE(coach_summary_line().starts_with(
        "How the game went: 1 lock, 21 commands, 2 extra, 0 of the 1 lock at the fewest (0%)."))
        << coach_summary_line();
}

// ---------------------------------------------------------------- the fewest shown

TEST(CoachFewest, ShowsTheFewestAsAGhostAndLeavesTheGameAsItWas)
{
    start_game(coach_on);
    press_all("SSSSAADDXXZZ" + std::string(15, 'S'));
    const coached_lock lock = *coach_last_lock();
    ASSERT_GT(lock.extra(), 0);
    const game_with_log before = game_with_log::take();
    said.clear();
    press('G');
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].starts_with("The fewest for Lock 1 (I): 19 commands, SSSSSSSSSSSSSSSSSSS (it took")) << said[0];
    EXPECT_EQ(differences(before, game_with_log::take()), "");
    // The ghost: the I as it came in, then down a row a command, onto the cells it locked.
    coach_show_picture picture;
    std::vector<block> ghosts;
    while (coach_show_frame(1, &picture)) {
        ghosts.push_back(picture.ghost);
        EXPECT_TRUE(std::all_of(picture.stack.begin(), picture.stack.end(), [](int32_t c) { return c == 0; }));
    }
    ASSERT_GE(ghosts.size(), 20u);
    EXPECT_EQ(ghosts.front().y, 0);
    EXPECT_EQ(ghosts.back().y, lock.at.y);
    EXPECT_EQ(rules_test::occupied_cells(ghosts.back()).size(), 4u);
    EXPECT_EQ(cells_of(solve::piece_of_block(ghosts.back())), solve::cells_of(lock.at));
    EXPECT_EQ(differences(before, game_with_log::take()), "");
}

TEST(CoachFewest, SaysWhenThereIsNothingToShowAndAKeyEndsTheShow)
{
    start_game(coach_on);
    said.clear();
    press('G');
    EXPECT_EQ(said.back(), "Nothing to show: no lock to show the fewest for.");
    press_all(std::string(19, 'S'));
    press('G');
    EXPECT_EQ(said.back(), "Lock 1 (I) took the fewest commands, 19: nothing to show.");
    press_all("AD" + std::string(18, 'S'));
    press('G');
    coach_show_picture picture;
    EXPECT_TRUE(coach_show_frame(1, &picture));
    press('A');
    EXPECT_FALSE(coach_show_frame(1, &picture));
}

// ---------------------------------------------------------------- memory

// A long game keeps a few snapshots, and its locks can still be retried exactly, one after
// another, the snapshots they pass thinned out on the way.
TEST(CoachMemory, ALongGameKeepsFewSnapshotsAndRetriesExactly)
{
    std::mt19937 random(5);
    start_game(coach_on);
    kept_commands kept;
    for (int i = 0; i < 200000; i++) {
        press_and_keep(random_key(random, false), &kept);
    }
    EXPECT_LE(kept_snapshot_count(), most_kept_snapshots);
    EXPECT_GT(kept_snapshot_count(), most_kept_snapshots / 2);
    const int64_t locks = coach_game_totals().locks;
    ASSERT_GT(locks, 2000);
    while (coach_game_totals().locks > locks - 300) {
        press_and_keep('R', &kept);
    }
    const game_with_log shown = game_with_log::take();
    ASSERT_EQ(shown.log, kept.log);
    reset_game_state();
    rules_messages = 0;
    spawn_block();
    rules_test::run_commands(kept.log);
    EXPECT_EQ(differences(shown, game_with_log::take(), false), "");
}

} // namespace
