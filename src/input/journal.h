// The recovery journal: while the game loop runs, the move log is also kept in a file beside
// "omovelog.txt", so that a game ended by a kill, a crash or a power cut is not lost. It
// follows the log exactly (commands appended, cut back after a load), reaches the disk at
// every lock and at least once a second, and is removed once "omovelog.txt" has been written.
// At the next start a journal that no running game holds is renamed to a recovered log.
//
// A running game holds its journal with flock: a journal that cannot be locked belongs to a
// game still running in the same directory and is left alone; the second game takes the next
// name. The journal is only written during a run, never read.
#pragma once

#include <cstdint>
#include <ctime>

// "unsaved-movelog.txt", then "unsaved-movelog-2.txt" up to "-9" for further games running
// at the same time in the same directory.
constexpr int32_t journal_name_count = 9;
constexpr uint32_t journal_sync_interval_ms = 1000; // the longest a command waits for the disk

extern char journal_name[64];         // the journal this run keeps, "" while there is none
extern int journal_fd;                // its descriptor (locked), -1 while there is none
extern int32_t journal_length;        // move log characters in the file
extern int32_t journal_unsynced;      // 1 when the file changed since its last sync
extern int32_t journal_synced_locks;  // blocks_locked at the last sync
extern uint32_t journal_synced_ticks; // the clock (ms) at the last sync
extern int32_t journal_syncs;         // syncs so far (for tests and the soak run)
extern int32_t journal_failed;        // 1 once a write or sync failed: the file is left as it is

// The file name of journal `index` (0 for the first) into `name`.
void format_journal_name(char* name, int32_t size, int32_t index);
// "recovered-movelog-2026-12-16-063000.txt" for the local time `when`; attempt 1 and up
// adds "-2", "-3", ... for a name already taken.
void format_recovered_name(char* name, int32_t size, std::time_t when, int32_t attempt);

// At start-up: every journal that no running game holds is renamed to a recovered log (one
// line each says how many commands and where); empty ones are removed.
void recover_left_over_journals();

// At the start of the game loop: takes the first journal name no running game holds. A
// journal that cannot be created is reported once and the game goes on without one.
void open_journal(uint32_t now_ms);

// Once per frame, after the frame's commands: cuts the file back where a load set the log
// back, appends the new commands with one write, and syncs when a block has locked or a
// second has passed. A failure is reported once and ends the journal; the game goes on.
void keep_journal(uint32_t now_ms);

// At shutdown, after write_move_log: with the move log saved the journal is removed; else it
// stays and a line says where the commands of the game are.
void close_journal(int move_log_saved);
