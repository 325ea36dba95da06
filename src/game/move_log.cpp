// The move log: one character per command that took effect.
//
// The first page is the static array `move_log`. A game (or a long replay) that records
// more goes on in further pages of the same size, taken from the heap when first needed
// and kept until reset. No command is dropped before move_count reaches INT32_MAX; only
// then, or if memory runs out, is a command refused, and that is said once where the rules
// print (stdout in the game, see rules_output).
//
// A tool that lets the log forget (forget_move_log) starts the pages again at the index it
// forgot from: character i is then at offset i - forgotten of the pages, and record_move's
// window, move_log_window, is move_log moved down by that many characters.
#include "game/game.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char move_id;
char move_log[move_log_size];
int32_t move_count;
char* move_log_window = move_log;
int32_t move_log_window_end = move_log_size;

namespace {

// Page 0 is move_log itself; pages 1 and up are allocated on demand.
char* extra_pages[move_log_page_count];
int32_t log_full_reported;
int32_t first_page_high_water; // characters of move_log written before the latest rewinds: what reset must clear
int32_t low_water;             // lowest move_count since take_move_log_low_water last looked
int32_t forgotten;             // the characters below this index are forgotten; the pages start here

char* page_for_writing(int32_t page)
{
    if (extra_pages[page] == nullptr) {
        extra_pages[page] = static_cast<char*>(std::calloc(move_log_size, 1));
    }
    return extra_pages[page];
}

void report_full_log_once(const char* why)
{
    if (!log_full_reported) {
        std::fprintf(rules_stream(), "Move log full (%s): commands from number %lld on are not recorded.\n", why,
                     static_cast<long long>(move_count) + 1);
        log_full_reported = 1;
    }
}

void note_first_page_written()
{
    first_page_high_water = std::max(first_page_high_water, std::min(move_count - forgotten, move_log_size));
}

void free_extra_pages()
{
    for (char*& page : extra_pages) {
        std::free(page);
        page = nullptr;
    }
}

// The pages start at character `index`: record_move's window moves with them. The window is
// reckoned in addresses, since move_log - index would point before the array.
void start_pages_at(int32_t index)
{
    forgotten = index;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the window is an address, never dereferenced below index
    move_log_window = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(move_log) - static_cast<uintptr_t>(index));
    move_log_window_end = static_cast<int32_t>(std::min<int64_t>(int64_t{index} + move_log_size, move_log_limit));
}

} // namespace

void record_move_beyond_first_page(char c)
{
    if (move_count >= move_log_limit) {
        report_full_log_once("no room for more than 2147483647 commands");
        return;
    }
    const int32_t offset = move_count - forgotten;
    char* page = page_for_writing(offset / move_log_size);
    if (page == nullptr) {
        report_full_log_once("out of memory");
        return;
    }
    page[offset % move_log_size] = c;
    move_count = move_count + 1;
}

void forget_move_log()
{
    note_first_page_written();
    free_extra_pages();
    start_pages_at(move_count);
}

int32_t move_log_first_kept()
{
    return forgotten;
}

char move_log_at(int32_t index)
{
    if (index < forgotten) {
        return 0;
    }
    const int32_t offset = index - forgotten;
    if (offset < move_log_size) {
        return move_log[offset];
    }
    const char* page = extra_pages[offset / move_log_size];
    return page == nullptr ? 0 : page[offset % move_log_size];
}

int32_t move_log_run(int32_t index, const char** chars)
{
    const int32_t offset = index - forgotten;
    const int32_t page = offset / move_log_size;
    const int32_t within = offset % move_log_size;
    *chars = page == 0 ? move_log + within : extra_pages[page] + within;
    const int32_t to_page_end = move_log_size - within;
    const int32_t to_log_end = move_count - index;
    return to_log_end < to_page_end ? to_log_end : to_page_end;
}

void note_move_log_rewind(int32_t new_count)
{
    note_first_page_written();
    if (new_count < low_water) {
        low_water = new_count;
    }
    if (new_count < forgotten) {
        start_pages_at(new_count); // what lies beyond the new count is forgotten as well
    }
}

int32_t take_move_log_low_water()
{
    const int32_t lowest = low_water;
    low_water = move_count;
    return lowest;
}

void release_move_log_pages()
{
    free_extra_pages();
    note_first_page_written();
    std::memset(move_log, 0, static_cast<size_t>(first_page_high_water));
    first_page_high_water = 0;
    low_water = 0;
    move_count = 0;
    log_full_reported = 0;
    start_pages_at(0);
}

int32_t move_log_incomplete()
{
    return log_full_reported;
}
