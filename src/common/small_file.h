// A small text file read whole within a bound: a puzzle, a stack to build.
#pragma once

#include <cstddef>
#include <string>

// Reads the file at `path` into *text. Returns 0, or the errno of what failed: EISDIR for a
// directory, EFBIG when it holds more than `longest` bytes (then *text holds the first ones).
// *opened (when given) says whether the failure came after the file was opened.
int read_small_file(const char* path, std::size_t longest, std::string* text, bool* opened = nullptr);

// Reads the open file `fd` to its end into *text, interrupted reads tried again. Returns 0, the
// errno of a failed read, or EFBIG when it holds more than `longest` bytes (then *text holds
// the first ones).
int read_open_file(int fd, std::size_t longest, std::string* text);
