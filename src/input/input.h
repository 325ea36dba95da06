// Commands: keys turned into commands, and the move log's files (replay and output).
// Keys and replayed bytes take one road: set move_id, then call the operation.
#pragma once

#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------- keyboard

// One key-down (repeat 0, not Esc) with its SDL keycode; keys outside the table do nothing.
void handle_command_key(int32_t key);

// ---------------------------------------------------------------- replay and output file

using command_action = void (*)();

// The block operation a replayed byte names, or nullptr for a byte that is no command
// ('[' and ']' are recorded, not run: see carry_out_replayed_byte).
command_action replayed_command(unsigned char byte);

// One byte of a replay: it becomes move_id and is carried out as the game's replay does.
void carry_out_replayed_byte(unsigned char byte);

extern char filename[64];   // name of the log file being opened, for the messages
extern FILE* replay_file;   // the open "imovelog.txt", or nullptr

void open_replay_file();
void replay_next_move();
void write_move_log();

// Writes the first move_count characters of the move log to an open stream; returns 0 on
// success, else errno of the first failed write.
int write_move_log_to(FILE* file);
