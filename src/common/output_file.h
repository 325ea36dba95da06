// Files written whole or not at all. The bytes go to a temporary file beside the target (in the
// same directory, so the rename cannot cross file systems), which is flushed to the disk and
// renamed over the target only when it is whole: a full disk, a failed write or a signal leaves
// the old file as it was. A target that exists and is no regular file (a terminal, /dev/null,
// /dev/full, a FIFO) cannot be renamed over and is written in place; a FIFO that nobody reads
// is an error at once, never a wait.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct output_file {
    std::FILE* stream = nullptr; // where the bytes go while the file is open
    std::string target;          // the file to end up with (a symbolic link's target)
    std::string temporary;       // the temporary beside it; empty when written in place
    int mode = 0;                // the permissions to give the new file: the old file's
    std::string error;           // after a failure: why, e.g. "No space left on device"
    int error_number = 0;        // after a failure: its errno (ENXIO for a FIFO nobody reads)
};

// Opens `file` for writing to `path`. Returns false, with file->error set, when `path` cannot
// be written: its directory is missing or read-only, it is a directory, a FIFO with no reader.
bool open_output_file(output_file* file, const char* path);

// Flushes and syncs what was written, closes the stream and renames the temporary over the
// target. Returns false, with file->error set, when any of that failed: then the temporary is
// gone and the old file, if any, is untouched.
bool commit_output_file(output_file* file);

// The same for a file that must not replace one: the temporary takes the target's name only
// while no file has it. Returns false with error_number EEXIST when one has it by then (the
// temporary is gone and that file untouched). For a file opened where no file of its name was.
bool commit_new_output_file(output_file* file);

// Closes the stream and removes the temporary: nothing written reaches the target.
void abandon_output_file(output_file* file);

// Writes `size` bytes to `path`, whole or not at all. Returns false with *error set.
bool write_whole_file(const char* path, const void* bytes, std::size_t size, std::string* error);

// Whether `a` and `b` name one file (the same device and inode, whatever the names); false
// when either does not exist.
bool same_file(const char* a, const char* b);

// Removes the temporary of the output file open now, if any. Safe in a signal handler: a
// program that ends on a signal calls it so that no temporary is left beside the target.
void remove_open_temporary();

// For programs that end on SIGINT, SIGTERM and SIGHUP as they come: on any of them, remove the
// open temporary, then end as the signal would have (one ignored from the start stays ignored). SIGXFSZ (a write beyond the file size
// limit) is ignored: the write fails with EFBIG and is reported as a full disk is.
void remove_temporary_on_fatal_signals();
