// The move log past its first 16,777,216 characters, and writing it to a stream.
#include "game/game.h"
#include "input/input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature, GCC defines __SANITIZE_ADDRESS__. The conditions are nested
// because a preprocessor without __has_feature could not parse the call inside a combined
// condition.
#define MORVAT_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(MORVAT_ADDRESS_SANITIZER)
#include <cstddef>
// The address sanitizer replaces malloc, so glibc's own statistics would not show the log's pages;
// its runtime has to be asked instead.
#define MORVAT_HEAP_FROM_SANITIZER 1
extern "C" size_t __sanitizer_get_current_allocated_bytes(); // from the sanitizer runtime
#elif defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string>
#include <vector>

namespace {

// The reset after each test also gives back the extra pages, so that a large log does not stay in
// memory for the tests that follow.
class MoveLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        rules_messages = 0;
    }
    void TearDown() override { reset_game_state(); }
};

void record_text(const std::string& text)
{
    for (char c : text) {
        record_move(c);
    }
}

// Takes the half-open range from..to and reads through move_log_at, because move_log itself is
// only the first page and indices may lie beyond it.
std::string log_between(int32_t from, int32_t to)
{
    std::string text;
    for (int32_t i = from; i < to; i++) {
        text += move_log_at(i);
    }
    return text;
}

TEST_F(MoveLog, RecordingCrossesThePageEndWithoutLosingAnything)
{
    move_log[0] = 'W';
    // Setting the count directly avoids recording millions of characters. Then a and b fill the
    // last two places of the first page and c to f go to the next one, while the W at index 0
    // shows that nothing wrapped round onto the start.
    move_count = move_log_size - 2;
    record_text("abcdef");
    EXPECT_EQ(move_count, move_log_size + 4);
    EXPECT_EQ(log_between(move_log_size - 2, move_count), "abcdef");
    EXPECT_EQ(move_log[move_log_size - 1], 'b');
    EXPECT_EQ(move_log_at(0), 'W');
}

TEST_F(MoveLog, RunsAreContiguousAndStopAtThePageEnd)
{
    move_count = move_log_size - 2;
    record_text("abcdef");
    struct run_case {
        int32_t index;
        int32_t length;
        const char* starts_with;
    };
    const run_case cases[] = {
        {0, move_log_size, ""},
        {move_log_size - 2, 2, "ab"},
        {move_log_size, 4, "cdef"},
        {move_log_size + 3, 1, "f"},
    };
    for (const run_case& c : cases) {
        SCOPED_TRACE(c.index);
        const char* chars = nullptr;
        EXPECT_EQ(move_log_run(c.index, &chars), c.length);
        ASSERT_NE(chars, nullptr);
        EXPECT_EQ(std::string(chars, std::string(c.starts_with).size()), c.starts_with);
    }
    const char* first = nullptr;
    move_log_run(0, &first);
    // The run points into the log's own memory, not at a copy.
    EXPECT_EQ(first, move_log);

    // Within one page a run ends at the log's end.
    reset_game_state();
    record_text("WASD");
    const char* chars = nullptr;
    EXPECT_EQ(move_log_run(1, &chars), 3);
    EXPECT_EQ(std::string(chars, 3), "ASD");
}

TEST_F(MoveLog, LoadRewindingBelowThePageEndThenRecordingAgain)
{
    move_count = move_log_size - 1;
    save_game_state();
    record_text("abcde");
    ASSERT_EQ(move_count, move_log_size + 4);

    load_game_state();
    EXPECT_EQ(move_count, move_log_size - 1);
    record_text("XY");
    EXPECT_EQ(move_count, move_log_size + 1);
    EXPECT_EQ(log_between(move_log_size - 1, move_count), "XY");
    // Loading sets the count back but erases nothing. X and Y replaced a and b, so c is still at
    // its old index on the second page.
    EXPECT_EQ(move_log_at(move_log_size + 1), 'c') << "what followed stays in memory, uncounted";
}

// Bytes of heap memory in use, where the allocator can tell.
long long heap_bytes_in_use()
{
#if defined(MORVAT_HEAP_FROM_SANITIZER)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    // glibc may serve a block as large as a page by mmap, which it counts in hblkhd and not in
    // uordblks, so both are needed.
    return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
#else
    // A negative result tells the callers to skip their memory checks.
    return -1;
#endif
}

TEST_F(MoveLog, ResetReleasesTheExtraPages)
{
    const long long in_use_before = heap_bytes_in_use();
    move_count = move_log_size;
    record_text("pq");
    if (in_use_before >= 0) {
        EXPECT_GE(heap_bytes_in_use() - in_use_before, move_log_size);
    }
    reset_game_state();
    if (in_use_before >= 0) {
        // Half a page of slack allows for small allocations elsewhere, yet still fails if the page
        // is kept.
        EXPECT_LT(heap_bytes_in_use() - in_use_before, move_log_size / 2) << "the page's memory is given back";
    }
    EXPECT_EQ(move_count, 0);
    EXPECT_EQ(move_log_at(move_log_size), 0) << "no page behind the first after a reset";

    move_count = move_log_size;
    record_text("r");
    EXPECT_EQ(move_log_at(move_log_size), 'r');
    // The old page held q at this index, so reading 0 shows that the new page starts zeroed.
    EXPECT_EQ(move_log_at(move_log_size + 1), 0) << "a fresh page, not the old one";
}

// A tool that forgets the log as it goes keeps the count and what it records after, on the
// first page again, and gives back the pages beyond it.
TEST_F(MoveLog, ForgettingKeepsTheCountAndStartsTheFirstPageAgain)
{
    record_text("abc");
    forget_move_log();
    record_text("de");
    EXPECT_EQ(move_count, 5);
    // Indices keep counting from the start of the game: index 3 is now the first one kept and lies
    // at move_log[0].
    EXPECT_EQ(move_log_first_kept(), 3);
    EXPECT_EQ(log_between(3, 5), "de");
    EXPECT_EQ(move_log[0], 'd') << "the first page starts again";
    EXPECT_EQ(move_log_at(1), 0) << "forgotten";
    const char* chars = nullptr;
    ASSERT_EQ(move_log_run(3, &chars), 2);
    EXPECT_EQ(std::string(chars, 2), "de");

    // A snapshot restored below what was forgotten: the log goes on from there.
    note_move_log_rewind(1);
    // The rewind is announced first, then the count is lowered. Index 1 had been forgotten, so x
    // and y must become the new start of the log, at indices 1 and 2.
    move_count = 1;
    record_text("xy");
    EXPECT_EQ(move_log_first_kept(), 1);
    EXPECT_EQ(log_between(1, 3), "xy");

    const long long in_use_before = heap_bytes_in_use();
    // Leaves one free place on the first page, so p fills it and q needs a second page, which the
    // next forgetting must release.
    move_count = move_log_first_kept() + move_log_size - 1;
    record_text("pq");
    EXPECT_EQ(log_between(move_count - 2, move_count), "pq");
    forget_move_log();
    if (in_use_before >= 0) {
        EXPECT_LT(heap_bytes_in_use() - in_use_before, move_log_size / 2) << "the page beyond is given back";
    }
    record_move('r');
    EXPECT_EQ(move_log[0], 'r');
    EXPECT_EQ(move_log_at(move_count - 1), 'r');

    reset_game_state();
    record_text("W");
    EXPECT_EQ(move_log_first_kept(), 0);
    EXPECT_EQ(move_log_at(0), 'W');
}

// The last index a 32-bit count can reach lies in the last page; past it the log refuses
// commands and says so once.
TEST_F(MoveLog, TheLastIndexIsRecordedAndTheNextCommandIsRefusedOnce)
{
    move_count = move_log_limit - 1;
    record_move('L');
    EXPECT_EQ(move_count, move_log_limit);
    EXPECT_EQ(move_log_at(move_log_limit - 1), 'L');
    // The last index is 2147483646, and divided by 16,777,216 that gives page 127, the last of
    // 128.
    EXPECT_EQ((move_log_limit - 1) / move_log_size, move_log_page_count - 1);

    testing::internal::CaptureStdout();
    record_move('M');
    record_move('N');
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(move_count, move_log_limit);
    // The exact comparison also proves that the second refused command, N, printed nothing.
    EXPECT_EQ(said,
              "Move log full (no room for more than 2147483647 commands): commands from number "
              "2147483648 on are not recorded.\n");
}

// A temporary file holding what write_move_log_to wrote.
std::string written_bytes(FILE* file)
{
    std::string bytes;
    // A stream that was just written must be repositioned or flushed before it is read; rewinding
    // does this and goes back to the first byte.
    std::rewind(file);
    char chunk[1 << 16];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Appends by length, since the last chunk is usually shorter and the unrecorded stretch of
        // the log may hold zero bytes, which would end a C string.
        bytes.append(chunk, got);
    }
    return bytes;
}

TEST_F(MoveLog, WritingCrossesThePageEndAndWritesExactlyTheCount)
{
    move_log[0] = 'W';
    move_count = move_log_size - 3;
    record_text("abcdef");
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(write_move_log_to(file), 0);
    const std::string bytes = written_bytes(file);
    std::fclose(file);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(move_count));
    EXPECT_EQ(bytes[0], 'W');
    EXPECT_EQ(bytes.substr(bytes.size() - 6), "abcdef");

    reset_game_state();
    record_text("SSXA");
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(write_move_log_to(file), 0);
    EXPECT_EQ(written_bytes(file), "SSXA");
    std::fclose(file);
}

// /dev/full takes no byte. A short log may sit in the stream's buffer until the close, a
// long one fails at the write itself; either way the failure must be seen.
TEST_F(MoveLog, WritingToAFullDeviceIsReported)
{
    struct full_case {
        const char* name;
        int32_t count_before;
    };
    for (const full_case& c : {full_case{"short log", 0}, full_case{"log over two pages", move_log_size - 3}}) {
        SCOPED_TRACE(c.name);
        reset_game_state();
        move_count = c.count_before;
        record_text("abcdef");
        FILE* file = std::fopen("/dev/full", "w");
        if (file == nullptr) {
            GTEST_SKIP() << "no /dev/full on this machine";
        }
        // Clears any earlier error, so that a code reported by the write cannot be a stale one.
        errno = 0;
        const int write_error = write_move_log_to(file);
        const int close_result = std::fclose(file);
        EXPECT_TRUE(write_error != 0 || close_result != 0)
            << "write_move_log_to gave " << write_error << ", fclose gave " << close_result;
        if (c.count_before > 0) {
            // The long log is far larger than the stream's buffer, so the device's error must come
            // back from the write itself, as the errno value.
            EXPECT_EQ(write_error, ENOSPC);
        }
    }
}

} // namespace
