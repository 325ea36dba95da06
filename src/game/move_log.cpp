// The move log: one character per command that took effect.
//
// The first page is the static array `move_log`. A game (or a long replay) that records
// more goes on in further pages of the same size, taken from the heap when first needed
// and kept until reset. No command is dropped before move_count reaches INT32_MAX; only
// then, or if memory runs out, is a command refused, and that is said once where the rules
// print (stdout in the game, see rules_output).
#include "game/game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

char move_id;
char move_log[move_log_size];
int32_t move_count;

namespace {

// Page 0 is move_log itself; pages 1 and up are allocated on demand.
char* extra_pages[move_log_page_count];
int32_t log_full_reported;
int32_t first_page_high_water; // move_count before the latest rewinds: what reset must clear
int32_t low_water;             // lowest move_count since take_move_log_low_water last looked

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

} // namespace

void record_move_beyond_first_page(char c)
{
    if (move_count >= move_log_limit) {
        report_full_log_once("no room for more than 2147483647 commands");
        return;
    }
    char* page = page_for_writing(move_count / move_log_size);
    if (page == nullptr) {
        report_full_log_once("out of memory");
        return;
    }
    page[move_count % move_log_size] = c;
    move_count = move_count + 1;
}

char move_log_at(int32_t index)
{
    if (index < move_log_size) {
        return move_log[index];
    }
    const char* page = extra_pages[index / move_log_size];
    return page == nullptr ? 0 : page[index % move_log_size];
}

int32_t move_log_run(int32_t index, const char** chars)
{
    int32_t page = index / move_log_size;
    int32_t offset = index % move_log_size;
    *chars = page == 0 ? move_log + offset : extra_pages[page] + offset;
    int32_t to_page_end = move_log_size - offset;
    int32_t to_log_end = move_count - index;
    return to_log_end < to_page_end ? to_log_end : to_page_end;
}

void note_move_log_rewind(int32_t new_count)
{
    if (move_count > first_page_high_water) {
        first_page_high_water = move_count;
    }
    if (new_count < low_water) {
        low_water = new_count;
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
    for (char*& page : extra_pages) {
        std::free(page);
        page = nullptr;
    }
    const int32_t used = move_count > first_page_high_water ? move_count : first_page_high_water;
    std::memset(move_log, 0, static_cast<size_t>(used < move_log_size ? used : move_log_size));
    first_page_high_water = 0;
    low_water = 0;
    move_count = 0;
    log_full_reported = 0;
}

int32_t move_log_incomplete()
{
    return log_full_reported;
}
