// Reading a small file whole, every call checked and interrupted ones tried again.
#include "common/small_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Appends to *text without clearing it, so bytes already there count towards `longest`;
// read_small_file clears it first.
int read_open_file(int fd, std::size_t longest, std::string* text)
{
    char buffer[4096];
    // At exactly `longest` bytes one more read tells the end from excess: with longest 10, a
    // 10-byte file returns 0, an 11-byte one is cut to 10 with EFBIG.
    while (text->size() <= longest) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        text->append(buffer, static_cast<std::size_t>(got));
    }
    text->resize(longest);
    return EFBIG;
}

int read_small_file(const char* path, std::size_t longest, std::string* text, bool* opened)
{
    text->clear();
    if (opened != nullptr) {
        *opened = false;
    }
    int fd = -1;
    do {
        fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return errno;
    }
    if (opened != nullptr) {
        *opened = true;
    }
    struct stat info {};
    // A directory opens for reading without error, so it is refused here, with *opened already
    // true.
    int error = fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    if (error == 0) {
        error = read_open_file(fd, longest, text);
    }
    close(fd);
    return error;
}
