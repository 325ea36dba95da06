// Files written whole or not at all, as the user set them up. The bytes go to a temporary file
// beside the target (in the same directory, so that putting it in place cannot cross file
// systems), which is flushed to the disk and takes the target's name only when it is whole: a
// full disk, a failed write, a signal, a kill or a power cut leaves the old file as it was.
//
// - The temporary has no name while it is written (O_TMPFILE), so a kill or a power cut leaves
//   nothing behind; it is linked in beside the target once whole. Where the file system has no
//   unnamed files it is ".NAME.XXXXXX", locked while it is written: one that no program holds
//   any more is an earlier write's, ended by a kill, and the next write beside it removes it.
// - A symbolic link is written where it leads, also when its target does not exist yet: the
//   target is made and the link stays a link.
// - A file the user cannot write (mode 0444, a read-only file system) is refused, as the shell's
//   ">" refuses it; a writable file in a directory where no temporary can be made is written in
//   place (truncated, written, flushed to the disk and checked), as ">" would write it.
// - A target that is no regular file (a terminal, /dev/null, /dev/full, a FIFO) cannot be renamed
//   over and is written in place; a FIFO that nobody reads is an error at once, never a wait.
// - Names up to NAME_MAX bytes work: a temporary's name is cut to fit.
//
// Every write, sync, link, rename and close is checked, and each call is the C library's own
// (the bytes go through write(2), which a test can make fail), interrupted calls tried again.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct output_file {
    std::FILE* stream = nullptr; // where the bytes go while the file is open
    std::string target;          // the file to end up with: where a symbolic link leads
    std::string temporary;       // a named temporary beside it, while it has one
    int descriptor = -1;         // the descriptor under the stream
    bool unnamed = false;        // the temporary has no name yet (O_TMPFILE)
    bool in_place = false;       // written where it is: no regular file, or no temporary possible
    bool existed = false;        // the target was there when it was opened
    int mode = 0;                // the permissions to give the new file: the old file's
    std::string error;           // after a failure: why, e.g. "No space left on device"
    int error_number = 0;        // after a failure: its errno (ENXIO for a FIFO nobody reads)
    bool replaced = false;       // after a failure: the new file had taken the name already (its
                                 // directory could not be synced), so the old one is gone
};

// Opens `file` for writing to `path`. Returns false, with file->error set, when `path` cannot
// be written: its directory is missing or read-only, it is a directory, a file the user may not
// write, a FIFO with no reader, a loop of symbolic links.
bool open_output_file(output_file* file, const char* path);

// Flushes and syncs what was written, closes the stream and gives the file the target's name.
// Returns false, with file->error set, when any of that failed: then the temporary is gone and
// the old file, if any, is untouched (unless file->replaced says otherwise).
bool commit_output_file(output_file* file);

// The same for a file that must not replace one: the file takes the target's name only while no
// file has it. Returns false with error_number EEXIST when one has it by then (the temporary is
// gone and that file untouched). For a file opened where no file of its name was.
bool commit_new_output_file(output_file* file);

// Closes the stream and removes the temporary: nothing written reaches the target.
void abandon_output_file(output_file* file);

// Writes `size` bytes to `path`, whole or not at all. Returns false with *error set.
bool write_whole_file(const char* path, const void* bytes, std::size_t size, std::string* error);

// Whether `a` and `b` name one file (the same device and inode, whatever the names); false
// when either does not exist.
bool same_file(const char* a, const char* b);

// Removes the named temporary of the output file open now, if any. Safe in a signal handler: a
// program that ends on a signal calls it so that no temporary is left beside the target.
void remove_open_temporary();

// For programs that end on SIGINT, SIGTERM and SIGHUP as they come: on any of them, remove the
// open temporary, then end as the signal would have (one ignored from the start stays ignored).
// SIGXFSZ (a write beyond the file size limit) is ignored: the write fails with EFBIG and is
// reported as a full disk is.
void remove_temporary_on_fatal_signals();
