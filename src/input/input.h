// Commands and the move log's files, headless: what each byte of the move log does (made from
// the list of commands, commands.h), the replay of "imovelog.txt" and the writing of
// "omovelog.txt". Keys and replayed bytes take one road: set move_id, then call the operation.
// (The keyboard's table, which needs SDL, is in controls/keys.h.)
#pragma once

#include "common/output_file.h"
#include "input/commands.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

// ---------------------------------------------------------------- commands

// What the command character `id` does when it is carried out from the move log: the block
// operation it names, the marker record for '[' and ']', or nullptr for no command.
command_action logged_command_action(unsigned char id);

// Carries out move_id as the command the move log's table names (for the keys that share it).
void carry_out_logged_command();

// One byte of a replay: it becomes move_id and is carried out as the game's replay does.
void carry_out_replayed_byte(unsigned char byte);
// `count` bytes of a replay, one after the other, by the loop the tools' long replays run.
void carry_out_replayed_bytes(const unsigned char* bytes, size_t count);

// ---------------------------------------------------------------- replay and output file

extern char filename[64]; // name of the log file being opened, for the messages
extern FILE* replay_file; // the open "imovelog.txt", or nullptr

void open_replay_file();
// Carries out the replay file's next byte; returns 1 when there was one.
int replay_next_move();

// At start-up: notes which file "omovelog.txt" is now (or that there is none), so that at the end
// the game knows whether another game has written it since.
void note_move_log_at_start();

// Writes "omovelog.txt" whole or not at all (reporting a failure), keeps a copy of the game in
// "games/" when that directory is there, and closes the replay file. No finished game is lost
// on the way:
// - a run that recorded no command leaves an "omovelog.txt" that it did not write as it is
//   (where there is none, it writes the empty file as always);
// - an "omovelog.txt" that another game wrote since this one started is kept first under the
//   name that game ended at, "omovelog-YYYY-MM-DD-HHMMSS.txt", which a line gives.
// Returns 1 when the whole log reached "omovelog.txt"; else any older one is as it was. A kept
// copy that cannot be written is said and noted in kept_copy_failed.
int write_move_log();
extern int32_t kept_copy_failed; // 1 once a finished game could not be kept in "games/"

// Writes the first move_count characters of the move log to an open stream; returns 0 on
// success, else errno of the first failed write.
int write_move_log_to(FILE* file);

// Writes the move log to the file at `path`, whole or not at all: a temporary beside it takes
// its name once whole (see common/output_file.h); with `replace` 0 only where no file has it.
struct move_log_file_result {
    int created;        // 0 when the file could not be opened for writing
    int error;          // 0, or errno of the open or of what failed after it
    std::string reason; // what failed, for the message
    int in_place;       // 1 for a target written where it is (a device, a FIFO, a locked directory)
    int replaced;       // 1 when the new file had replaced the old one before a failure
};
move_log_file_result write_move_log_file(const char* path, int replace = 1);

// The same file written as the log is recorded, for a long replay: opened first, given what was
// recorded since the last time whenever the caller likes (after which the log may forget it,
// see forget_move_log), and finished at the end, whole or not at all. A failure is kept in
// `result` and ends the writing; finishing then leaves any older file as it was.
struct move_log_stream {
    output_file file;
    int32_t written = 0; // characters of the log in the file so far
    move_log_file_result result{};
};
bool open_move_log_stream(move_log_stream* stream, const char* path); // false: result says why
void drain_move_log_stream(move_log_stream* stream);                  // what was recorded since
// Drains the rest and puts the file in place (with replace 0, only while no file has its name:
// see commit_new_output_file); returns 1 when the whole log reached it.
int finish_move_log_stream(move_log_stream* stream, int replace = 1);
void abandon_move_log_stream(move_log_stream* stream); // nothing of it reaches the target

// ---------------------------------------------------------------- finished games

// The installed game keeps every finished game in the directory "games" of its own directory
// (the launcher makes it; without it nothing is kept), one file a game named by when it ended,
// "game-YYYY-MM-DD-HHMMSS.txt" ("-2", "-3" ... for a name taken). At most kept_games_limit are
// kept: the oldest go first, never the one just written.
constexpr const char* kept_games_directory = "games";
constexpr int32_t kept_games_limit = 1000;

// "STEM-2026-12-16-063000.txt" for the local time `when`; attempt 1 and up adds "-2", "-3" ...
void format_dated_name(char* name, int32_t size, const char* stem, std::time_t when, int32_t attempt);

// Writes the move log to a new file in `directory` named by the time now, then drops the oldest
// kept games beyond the limit. Returns 1 when there is no such directory or the game is kept.
int keep_finished_game(const char* directory);

// The newest kept game of `directory` (its path), or "" when it holds none.
std::string newest_kept_game(const std::string& directory);
