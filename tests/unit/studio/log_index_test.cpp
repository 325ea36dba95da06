// The seek engine against the rules replayed straight: wherever a seek lands, in whatever
// order, the whole rules state and the move log's characters are those of a replay that
// carried out exactly that many bytes from the start.
#include "studio/log_index.h"

#include "game/game.h"
#include "input/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

void start_rules(const char* option)
{
    reset_game_state();
    rules_messages = 0;
    if (option != nullptr) {
        apply_block_option(option);
    }
    spawn_block();
}

// A made-up log: mostly the nine commands with many moves down, so blocks land and lock,
// and a share of bytes that are no command.
std::vector<unsigned char> made_up_log(size_t size, uint32_t seed, int noise_percent)
{
    const char commands[] = "SSSSSSSSWADXZC[]";
    std::vector<unsigned char> bytes;
    uint32_t state = seed;
    for (size_t i = 0; i < size; i++) {
        state = state * 1664525u + 1013904223u;
        const uint32_t pick = state >> 8;
        if (static_cast<int>(pick % 100) < noise_percent) {
            bytes.push_back(static_cast<unsigned char>(pick >> 8));
        } else {
            bytes.push_back(static_cast<unsigned char>(commands[(pick >> 8) % (sizeof commands - 1)]));
        }
    }
    return bytes;
}

struct straight_replay {
    std::map<int64_t, game_snapshot> states; // at the positions asked for
    std::string recorded;                    // the move log of the whole replay
};

straight_replay replay_straight(const std::vector<unsigned char>& bytes, const char* option,
                                const std::vector<int64_t>& positions)
{
    straight_replay replay;
    start_rules(option);
    for (int64_t i = 0; i <= static_cast<int64_t>(bytes.size()); i++) {
        if (std::binary_search(positions.begin(), positions.end(), i)) {
            replay.states.emplace(i, take_game_snapshot());
        }
        if (i < static_cast<int64_t>(bytes.size())) {
            carry_out_replayed_byte(bytes[static_cast<size_t>(i)]);
        }
    }
    for (int32_t i = 0; i < move_count; i++) {
        replay.recorded.push_back(move_log_at(i));
    }
    return replay;
}

void open_index(const std::vector<unsigned char>& bytes, const char* option)
{
    close_log_index();
    start_rules(option);
    log_bytes = bytes;
    index_log();
}

// The characters the rules' log still holds (the index lets it forget the rest), from the first.
std::string kept_now()
{
    std::string chars;
    for (int32_t i = move_log_first_kept(); i < move_count; i++) {
        chars.push_back(move_log_at(i));
    }
    return chars;
}

// Forwards and backwards, short hops and long jumps, across and onto the kept snapshots.
std::vector<int64_t> seek_order(int64_t size, int64_t interval)
{
    std::vector<int64_t> order = {size,
                                  0,
                                  1,
                                  interval - 1,
                                  interval,
                                  interval + 1,
                                  size - 1,
                                  2 * interval + 7,
                                  2 * interval + 6,
                                  2 * interval + 8,
                                  interval,
                                  0,
                                  size};
    uint32_t state = 99;
    for (int i = 0; i < 60; i++) {
        state = state * 1664525u + 1013904223u;
        order.push_back(static_cast<int64_t>(state % static_cast<uint32_t>(size + 1)));
    }
    return order;
}

struct seek_case {
    const char* name;
    const char* option;
    size_t size;
    int noise_percent;
};

TEST(LogIndex, EverySeekGivesTheStateAndTheLogOfAStraightReplay)
{
    const seek_case cases[] = {
        {"all seven blocks, a few bytes that do nothing", nullptr, 20000, 10},
        {"single T blocks", "-tgirl", 13000, 0},
        {"random bytes", nullptr, 9000, 100},
        {"shorter than one snapshot interval", "-longboi", 700, 5},
    };
    for (const seek_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bytes = made_up_log(c.size, 7, c.noise_percent);
        const int64_t size = static_cast<int64_t>(bytes.size());
        std::vector<int64_t> order = seek_order(size, min_snapshot_interval);
        for (int64_t& position : order) {
            position = std::clamp<int64_t>(position, 0, size);
        }
        std::vector<int64_t> positions = order;
        std::sort(positions.begin(), positions.end());
        const straight_replay straight = replay_straight(bytes, c.option, positions);

        open_index(bytes, c.option);
        EXPECT_EQ(log_position, size);
        for (int64_t position : order) {
            seek_log_position(position);
            ASSERT_EQ(log_position, position);
            ASSERT_TRUE(same_game_state(take_game_snapshot(), straight.states.at(position))) << "at " << position;
            ASSERT_EQ(kept_now(), straight.recorded.substr(static_cast<size_t>(move_log_first_kept()),
                                                           static_cast<size_t>(move_count - move_log_first_kept())))
                << "at " << position;
            ASSERT_LE(move_count - move_log_first_kept(), 2 * snapshot_interval) << "the log forgets as it goes";
        }
        seek_log_position(size + 5); // beyond the ends: the ends
        EXPECT_EQ(log_position, size);
        seek_log_position(-3);
        EXPECT_EQ(log_position, 0);
    }
}

// A lock is the move down that found the block blocked: the byte before each lock position is
// an S, the block in play there is new at the top, and the count of locks goes up by one.
TEST(LogIndex, LockPositionsAreJustAfterEachLockAndTheArrowsWalkThem)
{
    const std::vector<unsigned char> bytes = made_up_log(15000, 3, 10);
    open_index(bytes, nullptr);
    const int64_t size = static_cast<int64_t>(bytes.size());
    ASSERT_GE(lock_count(), 50);

    int64_t before = 0;
    for (int64_t k = 0; k < lock_count(); k++) {
        const int64_t lock = lock_position(k);
        ASSERT_GT(lock, before);
        SCOPED_TRACE("lock " + std::to_string(k) + " at " + std::to_string(lock));
        EXPECT_EQ(bytes[static_cast<size_t>(lock - 1)], 'S');
        seek_log_position(lock - 1);
        EXPECT_EQ(blocks_locked, static_cast<int32_t>(k));
        seek_log_position(lock);
        EXPECT_EQ(blocks_locked, static_cast<int32_t>(k + 1));
        EXPECT_EQ(main_block.y, 0);
        EXPECT_EQ(locks_through(lock), static_cast<int64_t>(k + 1));
        EXPECT_EQ(locks_through(lock - 1), static_cast<int64_t>(k));

        EXPECT_EQ(next_lock_position(before), lock);
        EXPECT_EQ(next_lock_position(lock - 1), lock);
        EXPECT_EQ(previous_lock_position(lock), before);
        EXPECT_EQ(previous_lock_position(lock + 1), lock);
        before = lock;
    }
    EXPECT_EQ(next_lock_position(lock_position(lock_count() - 1)), size); // no lock later: the end
    EXPECT_EQ(previous_lock_position(lock_position(0)), 0);               // none earlier: the start
    seek_log_position(size);
    EXPECT_EQ(blocks_locked, lock_count());
}

// The locks are one bit a byte of the log with a count every 512 bytes: logs that end on either
// side of a count's place, with locks far apart and at nearly every byte, give back every lock.
TEST(LogIndex, EveryLockComesBackWhateverTheLogsLength)
{
    for (const size_t size : {1, 63, 64, 447, 448, 511, 512, 513, 1024, 4096, 4160}) {
        for (const bool only_s : {false, true}) {
            SCOPED_TRACE(testing::Message() << size << " bytes" << (only_s ? " of S" : ""));
            const std::vector<unsigned char> bytes =
                only_s ? std::vector<unsigned char>(size, 'S') : made_up_log(size, 5, 0);
            start_rules(nullptr);
            std::vector<int64_t> locks;
            for (size_t i = 0; i < size; i++) {
                const int32_t before = blocks_locked;
                carry_out_replayed_byte(bytes[i]);
                if (blocks_locked != before) {
                    locks.push_back(static_cast<int64_t>(i) + 1);
                }
            }
            open_index(bytes, nullptr);
            ASSERT_EQ(lock_count(), static_cast<int64_t>(locks.size()));
            for (size_t k = 0; k < locks.size(); k++) {
                ASSERT_EQ(lock_position(static_cast<int64_t>(k)), locks[k]) << "lock " << k;
            }
            EXPECT_EQ(locks_through(static_cast<int64_t>(size)), static_cast<int64_t>(locks.size()));
        }
    }
}

// The count goes on past the move log's first page of 16,777,216 commands, which the index never
// fills (it forgets as it goes): a seek back across that count and forward again leaves the
// characters before the position as recorded.
TEST(LogIndex, SeeksAcrossTheMoveLogsFirstPageEndKeepItsCharacters)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(move_log_size) + 3000, '[');
    for (size_t i = 0; i < bytes.size(); i += 97) {
        bytes[i] = ']';
    }
    open_index(bytes, nullptr);
    const int64_t size = static_cast<int64_t>(bytes.size());
    ASSERT_EQ(move_count, size);
    EXPECT_LE(static_cast<int64_t>(kept_snapshots.size()), max_kept_snapshots + 1);

    for (int64_t position : {int64_t{move_log_size} - 5, int64_t{1000}, size, int64_t{move_log_size} + 10, size - 1}) {
        SCOPED_TRACE(position);
        seek_log_position(position);
        ASSERT_EQ(move_count, position);
        ASSERT_LE(move_log_first_kept(), position - 40);
        for (int64_t i = position - 40; i < position; i++) {
            ASSERT_EQ(move_log_at(static_cast<int32_t>(i)), static_cast<char>(bytes[static_cast<size_t>(i)])) << i;
        }
    }
    close_log_index();
    reset_game_state();
}

TEST(LogIndex, ReadingAFileSaysWhatFailed)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "morvat-log-index-test";
    std::filesystem::create_directories(dir / "folder");
    const std::string made = (dir / "made.log").string();
    std::ofstream(made, std::ios::binary) << std::string("SS\0\xffS", 5);
    std::ofstream((dir / "empty.log").string(), std::ios::binary);

    EXPECT_EQ(read_log_file(made.c_str()), "");
    EXPECT_EQ(log_bytes, (std::vector<unsigned char>{'S', 'S', 0, 0xff, 'S'}));
    EXPECT_EQ(read_log_file((dir / "empty.log").string().c_str()), "");
    EXPECT_TRUE(log_bytes.empty());

    const std::string missing = (dir / "missing.log").string();
    EXPECT_EQ(read_log_file(missing.c_str()), "cannot open \"" + missing + "\": No such file or directory");
    const std::string folder = (dir / "folder").string();
    EXPECT_EQ(read_log_file(folder.c_str()), "cannot read \"" + folder + "\": Is a directory");
    EXPECT_TRUE(log_bytes.empty());
    std::filesystem::remove_all(dir);
}

} // namespace
