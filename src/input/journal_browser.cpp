// The recovery journal in a web page: the page has no files that outlive it, so the move log
// of the game being played goes to the page (web/journal.js, through the journal's hooks of
// common/page_edge.h), which keeps it in the browser's storage (IndexedDB) under a name of its
// own tab. The page writes it out at least once a second and when the tab is hidden or closed,
// and lists the journals of unfinished games on the next visit. The interface and its promises are journal.h's; a tab never shares its
// journal, so there are no locks and no second names here, and no recovered names: the page
// lists unfinished games itself.
#include "input/journal.h"
#include "common/page_edge.h"
#include "game/game.h"

#include <cstdio>

// Of journal.h's state, what a page's journal uses: the page does the writing and the syncs.
char journal_name[64];
int journal_fd = -1; // 0 while the page keeps a journal
int32_t journal_length;

// The page lists the journals left over by other visits itself, before the game starts.
void recover_left_over_journals() {}

void open_journal(uint32_t)
{
    std::snprintf(journal_name, sizeof journal_name, "%s", "the journal of this tab");
    journal_fd = 0;
    journal_length = 0;
    take_move_log_low_water(); // the journal is empty: nothing in it can be stale
    page_journal_begin();
}

// The frame's new commands go to the page at once; the page decides when they reach storage.
void keep_journal(uint32_t)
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
