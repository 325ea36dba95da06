// The recovery journal in a web page: the page has no files that outlive it, so the move log
// of the game being played goes to the page (web/journal.js), which keeps it in the browser's
// storage (IndexedDB) under a name of its own tab. The page writes it out at least once a
// second and when the tab is hidden or closed, and lists the journals of unfinished games on
// the next visit. The interface and its promises are journal.h's; a tab never shares its
// journal, so there are no locks and no second names here.
#include "input/journal.h"
#include "game/game.h"

#include <cstdio>
#include <emscripten.h>

char journal_name[64];
int journal_fd = -1;
int32_t journal_length;
int32_t journal_unsynced;
int32_t journal_synced_locks;
uint32_t journal_synced_ticks;
int32_t journal_syncs;
int32_t journal_failed;

namespace {

// The page's side; each does nothing on a page without a journal.
EM_JS(void, page_journal_begin, (), {
    if (Module.journal) {
        Module.journal.begin();
    }
});
EM_JS(void, page_journal_cut, (int32_t length), {
    if (Module.journal) {
        Module.journal.cut(length);
    }
});
EM_JS(void, page_journal_append, (const char* chars, int32_t count), {
    if (Module.journal) {
        Module.journal.append(HEAPU8.subarray(chars, chars + count));
    }
});
EM_JS(void, page_journal_end, (int32_t move_log_saved), {
    if (Module.journal) {
        Module.journal.end(move_log_saved);
    }
});

} // namespace

void format_journal_name(char* name, int32_t size, int32_t index)
{
    std::snprintf(name, static_cast<size_t>(size), "journal %d of this tab", index + 1);
}

void format_recovered_name(char* name, int32_t size, std::time_t when, int32_t attempt)
{
    std::tm universal{};
    gmtime_r(&when, &universal);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &universal);
    std::snprintf(name, static_cast<size_t>(size),
                  attempt == 0 ? "recovered-movelog-%s.txt" : "recovered-movelog-%s-%d.txt", stamp, attempt + 1);
}

// The page lists the journals left over by other visits itself, before the game starts.
void recover_left_over_journals() {}

void open_journal(uint32_t now_ms)
{
    format_journal_name(journal_name, sizeof journal_name, 0);
    journal_fd = 0;
    journal_length = 0;
    journal_failed = 0;
    journal_synced_locks = blocks_locked;
    journal_synced_ticks = now_ms;
    take_move_log_low_water(); // the journal is empty: nothing in it can be stale
    page_journal_begin();
}

// The frame's new commands go to the page at once; the page decides when they reach storage.
void keep_journal(uint32_t now_ms)
{
    if (journal_fd < 0) {
        return;
    }
    const int32_t low_water = take_move_log_low_water();
    if (low_water < journal_length) {
        page_journal_cut(low_water);
        journal_length = low_water;
    }
    while (journal_length < move_count) {
        const char* chars = nullptr;
        const int32_t run = move_log_run(journal_length, &chars);
        page_journal_append(chars, run);
        journal_length += run;
    }
    journal_synced_locks = blocks_locked;
    journal_synced_ticks = now_ms;
}

void close_journal(int move_log_saved)
{
    if (journal_fd < 0) {
        return;
    }
    page_journal_end(move_log_saved);
    journal_fd = -1;
    journal_name[0] = '\0';
}
