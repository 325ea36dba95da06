// Commands and the move log's files, headless: the one table of what each command character
// does, the replay of "imovelog.txt" and the writing of "omovelog.txt". Keys and replayed
// bytes take one road: set move_id, then call the operation. (The keyboard's table, which
// needs SDL, is in controls/keys.h.)
#pragma once

#include "common/output_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// ---------------------------------------------------------------- commands

using command_action = void (*)();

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
void replay_next_move();
// Writes "omovelog.txt" whole or not at all (reporting a failure) and closes the replay file.
// Returns 1 when the whole log reached the file; else any older "omovelog.txt" is as it was.
int write_move_log();

// Writes the first move_count characters of the move log to an open stream; returns 0 on
// success, else errno of the first failed write.
int write_move_log_to(FILE* file);

// Writes the move log to the file at `path`, whole or not at all: a temporary beside it is
// renamed over it once whole (see common/output_file.h).
struct move_log_file_result {
    int created;        // 0 when the file could not be opened for writing
    int error;          // 0, or errno of the open or of what failed after it
    std::string reason; // what failed, for the message
    int in_place;       // 1 for a target that is no regular file (a device, a FIFO), written where it is
};
move_log_file_result write_move_log_file(const char* path);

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
// Drains the rest and puts the file in place; returns 1 when the whole log reached it.
int finish_move_log_stream(move_log_stream* stream);
void abandon_move_log_stream(move_log_stream* stream); // nothing of it reaches the target
