// Files written whole or not at all: a temporary beside the target, renamed over it when whole.
#include "common/output_file.h"
#include "common/creation_mask.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary of the output file open now, kept in a plain array so that a signal handler
// can remove it; empty when none is open.
char open_temporary[PATH_MAX];

std::string error_text(int error)
{
    return std::strerror(error != 0 ? error : EIO);
}

bool fail(output_file* file, int error, const std::string& why)
{
    file->error = why;
    file->error_number = error;
    return false;
}

bool fail(output_file* file, int error)
{
    return fail(file, error != 0 ? error : EIO, error_text(error));
}

// The directory part of `path` ("." for a bare name) and its last part.
std::string directory_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file the bytes must end up in: a symbolic link's target, so that the link stays a link.
std::string resolved_target(const char* path)
{
    struct stat link_status {};
    if (lstat(path, &link_status) == 0 && S_ISLNK(link_status.st_mode)) {
        if (char* resolved = realpath(path, nullptr)) {
            std::string target = resolved;
            std::free(resolved);
            return target;
        }
    }
    return path;
}

// Opens a target that is no regular file where it is. A FIFO with no reader fails at once
// (ENXIO) instead of waiting for one; the open is then made to block as usual.
bool open_in_place(output_file* file, const struct stat& status)
{
    const int descriptor = open(file->target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENXIO && S_ISFIFO(status.st_mode)) {
            return fail(file, ENXIO, "it is a FIFO that nothing reads");
        }
        return fail(file, errno);
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    file->stream = fdopen(descriptor, "wb");
    if (file->stream == nullptr) {
        const int error = errno;
        close(descriptor);
        return fail(file, error);
    }
    return true;
}

bool open_temporary_beside(output_file* file)
{
    std::string pattern = directory_of(file->target) + "/." + name_of(file->target) + ".XXXXXX";
    if (pattern.size() >= sizeof open_temporary) {
        return fail(file, ENAMETOOLONG);
    }
    const int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return fail(file, errno);
    }
    std::memcpy(open_temporary, pattern.c_str(), pattern.size() + 1);
    file->temporary = pattern;
    fchmod(descriptor, static_cast<mode_t>(file->mode));
    file->stream = fdopen(descriptor, "wb");
    if (file->stream == nullptr) {
        const int error = errno;
        close(descriptor);
        abandon_output_file(file);
        return fail(file, error);
    }
    return true;
}

// Makes the rename itself last: the directory's entry is on the disk too. Where a directory
// cannot be synced, the file's own sync is what there is.
void sync_directory(const std::string& directory)
{
    const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

void remove_temporary_and_end(int signal_number)
{
    remove_open_temporary();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

bool open_output_file(output_file* file, const char* path)
{
    *file = output_file{};
    file->target = resolved_target(path);
    struct stat status {};
    if (stat(file->target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return fail(file, EISDIR);
        }
        if (!S_ISREG(status.st_mode)) {
            return open_in_place(file, status);
        }
        file->mode = static_cast<int>(status.st_mode & 07777);
    } else {
        file->mode = 0666 & ~current_umask();
    }
    return open_temporary_beside(file);
}

namespace {

// Flushes, syncs (a temporary) and closes the stream; 0 or the errno of what failed.
int finish_stream(output_file* file)
{
    int error = 0;
    if (std::fflush(file->stream) != 0 || std::ferror(file->stream)) {
        error = errno != 0 ? errno : EIO;
    }
    if (error == 0 && !file->temporary.empty() && fsync(fileno(file->stream)) != 0) {
        error = errno;
    }
    if (std::fclose(file->stream) != 0 && error == 0) {
        error = errno != 0 ? errno : EIO;
    }
    file->stream = nullptr;
    return error;
}

// Gives the temporary the target's name only while no file has it: link() fails on a taken
// name, and renameat2 with RENAME_NOREPLACE serves the file systems without hard links.
int link_without_replacing(const output_file& file)
{
    if (link(file.temporary.c_str(), file.target.c_str()) == 0) {
        unlink(file.temporary.c_str());
        return 0;
    }
    if (errno == EEXIST) {
        return EEXIST;
    }
#ifdef RENAME_NOREPLACE
    return renameat2(AT_FDCWD, file.temporary.c_str(), AT_FDCWD, file.target.c_str(), RENAME_NOREPLACE) == 0 ? 0
                                                                                                             : errno;
#else
    return errno; // a C library without renameat2 (a page's): hard links or nothing
#endif
}

bool put_in_place(output_file* file, bool replace)
{
    if (file->stream == nullptr) {
        return fail(file, EBADF);
    }
    int error = finish_stream(file);
    if (error == 0 && !file->temporary.empty()) {
        if (replace) {
            error = std::rename(file->temporary.c_str(), file->target.c_str()) == 0 ? 0 : errno;
        } else {
            error = link_without_replacing(*file);
        }
    }
    if (error != 0) {
        abandon_output_file(file);
        return fail(file, error);
    }
    if (!file->temporary.empty()) {
        open_temporary[0] = '\0';
        file->temporary.clear();
        sync_directory(directory_of(file->target));
    }
    return true;
}

} // namespace

bool commit_output_file(output_file* file)
{
    return put_in_place(file, true);
}

bool commit_new_output_file(output_file* file)
{
    return put_in_place(file, false);
}

void abandon_output_file(output_file* file)
{
    if (file->stream != nullptr) {
        std::fclose(file->stream);
        file->stream = nullptr;
    }
    if (!file->temporary.empty()) {
        unlink(file->temporary.c_str());
        open_temporary[0] = '\0';
        file->temporary.clear();
    }
}

bool write_whole_file(const char* path, const void* bytes, std::size_t size, std::string* error)
{
    output_file file;
    if (!open_output_file(&file, path)) {
        *error = file.error;
        return false;
    }
    errno = 0;
    if (size > 0 && std::fwrite(bytes, 1, size, file.stream) != size) {
        const int write_error = errno;
        abandon_output_file(&file);
        *error = error_text(write_error);
        return false;
    }
    if (!commit_output_file(&file)) {
        *error = file.error;
        return false;
    }
    return true;
}

bool same_file(const char* a, const char* b)
{
    struct stat first {};
    struct stat second {};
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

void remove_open_temporary()
{
    if (open_temporary[0] != '\0') {
        unlink(open_temporary);
        open_temporary[0] = '\0';
    }
}

void remove_temporary_on_fatal_signals()
{
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored from the start (a background job's SIGINT, nohup's SIGHUP) stays so.
        if (std::signal(signal_number, remove_temporary_and_end) == SIG_IGN) {
            std::signal(signal_number, SIG_IGN);
        }
    }
    std::signal(SIGXFSZ, SIG_IGN);
}
