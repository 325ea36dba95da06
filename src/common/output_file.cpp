// Files written whole or not at all: a temporary beside the target, put in its place when whole.
#include "common/output_file.h"
#include "common/creation_mask.h"
#include "common/signals.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The named temporary of the output file open now, kept in a plain array so that a signal
// handler can remove it; empty when there is none.
char open_temporary[PATH_MAX];

constexpr int most_link_hops = 40;          // as the kernel follows them, then ELOOP
constexpr size_t temporary_suffix_size = 8; // "." before the name, "." and 6 letters after it
constexpr int temporary_name_attempts = 100;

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

// ---------------------------------------------------------------- calls tried again when interrupted

int open_file(const char* path, int flags, mode_t mode = 0)
{
    int descriptor = -1;
    do {
        descriptor = open(path, flags | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

int sync_file(int descriptor)
{
    int result = 0;
    do {
        result = fsync(descriptor);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// 0 or the errno of close. An interrupted close has closed the descriptor all the same (Linux),
// and what it held was synced before: nothing is lost.
int close_file(int descriptor)
{
    return close(descriptor) == 0 || errno == EINTR ? 0 : errno;
}

// ---------------------------------------------------------------- the stream over write(2)

// The stream's buffer is written with write(2) itself, every byte, an interrupted or short write
// taken up again. The first error is kept for the commit's message.
struct stream_cookie {
    int descriptor;
    int error;
};

ssize_t write_to_descriptor(void* cookie, const char* bytes, size_t size)
{
    auto* state = static_cast<stream_cookie*>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t written = write(state->descriptor, bytes + done, size - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            if (state->error == 0) {
                state->error = error;
            }
            errno = error;
            return -1;
        }
        done += static_cast<size_t>(written);
    }
    return static_cast<ssize_t>(done);
}

// Writers that go back to fill in a header (a WAV's sizes, a video's index) seek; a target that
// cannot (a pipe, a terminal) says so, and they write what a stream can have.
int seek_descriptor(void* cookie, off64_t* offset, int whence)
{
    auto* state = static_cast<stream_cookie*>(cookie);
    const off64_t at = lseek64(state->descriptor, *offset, whence);
    if (at < 0) {
        return -1;
    }
    *offset = at;
    return 0;
}

int close_descriptor(void* cookie)
{
    auto* state = static_cast<stream_cookie*>(cookie);
    const int error = state->descriptor >= 0 ? close_file(state->descriptor) : 0;
    delete state;
    errno = error;
    return error == 0 ? 0 : -1;
}

// The stream over file->descriptor; false (errno set, the descriptor closed) when it cannot be made.
bool open_stream(output_file* file)
{
    auto* state = new stream_cookie{file->descriptor, 0};
    file->stream = fopencookie(state, "wb", {nullptr, write_to_descriptor, seek_descriptor, close_descriptor});
    if (file->stream == nullptr) {
        const int error = errno;
        delete state;
        close(file->descriptor);
        file->descriptor = -1;
        errno = error;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- where the bytes go

// Follows `path` through its symbolic links, each relative one from its own directory, to the
// file they lead to; that file need not exist yet. False with errno ELOOP for a loop.
bool follow_links(const char* path, std::string* target)
{
    std::string at = path;
    for (int hop = 0; hop < most_link_hops; hop++) {
        struct stat status {};
        if (lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            *target = at;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t length = readlink(at.c_str(), link, sizeof link);
        if (length < 0 || static_cast<size_t>(length) >= sizeof link) {
            if (length >= 0) {
                errno = ENAMETOOLONG;
            }
            return false;
        }
        const std::string to(link, static_cast<size_t>(length));
        at = to.front() == '/' ? to : directory_of(at) + "/" + to;
    }
    errno = ELOOP;
    return false;
}

// ---------------------------------------------------------------- temporaries beside the target

// ".NAME.XXXXXX", the name cut so that the whole stays within NAME_MAX.
std::string temporary_prefix(const std::string& target)
{
    const std::string name = name_of(target);
    return "." + name.substr(0, std::min(name.size(), static_cast<size_t>(NAME_MAX) - temporary_suffix_size)) + ".";
}

bool is_temporary_name(const char* entry, const std::string& prefix)
{
    const size_t length = std::strlen(entry);
    if (length != prefix.size() + 6 || std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) {
        return false;
    }
    for (size_t i = prefix.size(); i < length; i++) {
        const char c = entry[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

// Six letters or digits that another writer at the same moment is unlikely to pick.
std::string six_random_letters()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static uint64_t counter;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(now.tv_sec) << 30 ^
                   static_cast<uint64_t>(getpid()) << 20 ^ ++counter * 0x9E3779B97F4A7C15ull;
    std::string text;
    for (int i = 0; i < 6; i++) {
        mix = (mix ^ mix >> 29) * 0xBF58476D1CE4E5B9ull;
        text += letters[(mix >> 40) % (sizeof letters - 1)];
    }
    return text;
}

// Temporaries of earlier writes of this target that ended before they could remove their own (a
// kill, a power cut where files cannot be unnamed). A temporary being written is locked by the
// program writing it: only one that no program holds is removed.
void sweep_stale_temporaries(const std::string& directory, const std::string& prefix)
{
    DIR* entries = opendir(directory.c_str());
    if (entries == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        if (!is_temporary_name(entry->d_name, prefix)) {
            continue;
        }
        const std::string path = directory + "/" + entry->d_name;
        const int descriptor = open_file(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (descriptor < 0) {
            continue;
        }
        struct stat held {};
        struct stat named {};
        if (fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
            flock(descriptor, LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &named) == 0 &&
            named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
            unlink(path.c_str());
        }
        close(descriptor);
    }
    closedir(entries);
}

void note_open_temporary(output_file* file, const std::string& name)
{
    file->temporary = name;
    std::memcpy(open_temporary, name.c_str(), name.size() + 1);
}

void forget_temporary(output_file* file)
{
    open_temporary[0] = '\0';
    file->temporary.clear();
}

// An unnamed file in the target's directory. EOPNOTSUPP (or EISDIR, EINVAL from older kernels)
// where the file system has none; an unnamed file also needs /proc to be linked in by.
int open_unnamed_temporary(const std::string& directory)
{
#ifdef O_TMPFILE
    if (access("/proc/self/fd", X_OK) != 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return open_file(directory.c_str(), O_TMPFILE | O_WRONLY, 0600);
#else
    (void)directory;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

bool has_no_unnamed_files(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// ".NAME.XXXXXX" beside the target, made only where no file has the name.
int open_named_temporary(output_file* file, const std::string& prefix)
{
    const std::string directory = directory_of(file->target);
    for (int attempt = 0; attempt < temporary_name_attempts; attempt++) {
        const std::string name = directory + "/" + prefix + six_random_letters();
        if (name.size() >= sizeof open_temporary) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int descriptor = open_file(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0600);
        if (descriptor >= 0) {
            note_open_temporary(file, name);
            return descriptor;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Whether the directory forbids new files to this user: then a writable file in it can still be
// written in place. An error that came although the directory allows them is no such case.
bool directory_forbids_new_files(const std::string& directory, int error)
{
    return (error == EACCES || error == EPERM) && faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0;
}

bool open_in_place(output_file* file, const struct stat& status);

// The temporary the bytes go to: unnamed where the file system allows, else named; in place
// when the directory takes no new file but the old one may be written.
bool open_temporary_beside(output_file* file, const struct stat& status)
{
    const std::string directory = directory_of(file->target);
    const std::string prefix = temporary_prefix(file->target);
    sweep_stale_temporaries(directory, prefix);
    int descriptor = open_unnamed_temporary(directory);
    file->unnamed = descriptor >= 0;
    if (descriptor < 0 && has_no_unnamed_files(errno)) {
        descriptor = open_named_temporary(file, prefix);
    }
    if (descriptor < 0) {
        const int error = errno;
        if (file->existed && directory_forbids_new_files(directory, error)) {
            return open_in_place(file, status);
        }
        return fail(file, error);
    }
    file->descriptor = descriptor;
    // Locked while it is written, so that no other write's sweep takes it for a stale one.
    flock(descriptor, LOCK_EX | LOCK_NB);
    if (file->existed) {
        // The old file's owner and group where the user may give them (root), else its group
        // where he is in it; the mode after, since a change of owner clears set-id bits.
        if (fchown(descriptor, status.st_uid, status.st_gid) != 0) {
            (void)!fchown(descriptor, static_cast<uid_t>(-1), status.st_gid);
        }
    }
    fchmod(descriptor, static_cast<mode_t>(file->mode));
    if (!open_stream(file)) {
        const int error = errno;
        abandon_output_file(file);
        return fail(file, error);
    }
    return true;
}

// Opens a target where it is: a regular file truncated as ">" does, anything else as it is. A
// FIFO with no reader fails at once (ENXIO) instead of waiting for one; the open is then made to
// block as usual.
bool open_in_place(output_file* file, const struct stat& status)
{
    const int flags = S_ISREG(status.st_mode) ? O_WRONLY | O_TRUNC | O_NOCTTY : O_WRONLY | O_NONBLOCK | O_NOCTTY;
    const int descriptor = open_file(file->target.c_str(), flags);
    if (descriptor < 0) {
        if (errno == ENXIO && S_ISFIFO(status.st_mode)) {
            return fail(file, ENXIO, "it is a FIFO that nothing reads");
        }
        return fail(file, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    }
    file->in_place = true;
    file->descriptor = descriptor;
    if (!open_stream(file)) {
        return fail(file, errno);
    }
    return true;
}

// Makes the new name itself last: the directory's entry is on the disk too. A directory that
// cannot be opened or synced here (some file systems cannot) leaves the file's own sync as what
// there is; a sync that fails for another reason (a failing disk) is an error.
int sync_directory(const std::string& directory)
{
    const int descriptor = open_file(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) {
        return 0;
    }
    const int error = sync_file(descriptor);
    close(descriptor);
    return error == EINVAL || error == EROFS || error == ENOTSUP ? 0 : error;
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
    if (!follow_links(path, &file->target)) {
        return fail(file, errno);
    }
    struct stat status {};
    if (stat(file->target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return fail(file, EISDIR);
        }
        if (!S_ISREG(status.st_mode)) {
            return open_in_place(file, status);
        }
        // Refused as ">" refuses it: a file its user may not write is not replaced behind his back.
        if (faccessat(AT_FDCWD, file->target.c_str(), W_OK, AT_EACCESS) != 0) {
            return fail(file, errno);
        }
        file->existed = true;
        file->mode = static_cast<int>(status.st_mode & 07777);
    } else {
        file->mode = 0666 & ~current_umask();
    }
    return open_temporary_beside(file, status);
}

namespace {

// Flushes the stream and syncs the file (a temporary, or a regular file written in place);
// 0 or the errno of what failed. The stream stays open.
int flush_and_sync(output_file* file)
{
    errno = 0;
    if (std::fflush(file->stream) != 0 || std::ferror(file->stream)) {
        return errno != 0 ? errno : EIO;
    }
    struct stat status {};
    const bool regular = fstat(file->descriptor, &status) == 0 && S_ISREG(status.st_mode);
    return regular ? sync_file(file->descriptor) : 0;
}

// Closes the stream and its descriptor; 0 or the errno of the close.
int close_stream(output_file* file)
{
    errno = 0;
    const int closed = std::fclose(file->stream);
    const int error = closed != 0 ? (errno != 0 ? errno : EIO) : 0;
    file->stream = nullptr;
    file->descriptor = -1;
    return error;
}

// Links an unnamed temporary in as `name`; 0 or the errno of linkat (EEXIST for a taken name).
int link_unnamed(const output_file& file, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(file.descriptor);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Gives an unnamed temporary a temporary's name beside the target, for the rename over it.
int name_unnamed_temporary(output_file* file)
{
    const std::string stem = directory_of(file->target) + "/" + temporary_prefix(file->target);
    for (int attempt = 0; attempt < temporary_name_attempts; attempt++) {
        const std::string name = stem + six_random_letters();
        if (name.size() >= sizeof open_temporary) {
            return ENAMETOOLONG;
        }
        const int error = link_unnamed(*file, name);
        if (error != EEXIST) {
            if (error == 0) {
                note_open_temporary(file, name);
            }
            return error;
        }
    }
    return EEXIST;
}

// Gives the named temporary the target's name only while no file has it: link() fails on a
// taken name, and renameat2 with RENAME_NOREPLACE serves the file systems without hard links.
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

// The file, whole and synced, takes the target's name: over the old file, or only where none is.
// Returns 0 once it has; else the errno of what failed, and the old file is untouched.
int take_target_name(output_file* file, bool replace)
{
    if (file->unnamed && !replace) {
        const int error = link_unnamed(*file, file->target);
        if (error != 0) {
            return error;
        }
        const int closed = close_stream(file);
        if (closed != 0) {
            unlink(file->target.c_str()); // a file made by this write alone: no one else's is lost
        }
        return closed;
    }
    if (file->unnamed) {
        if (const int error = name_unnamed_temporary(file)) {
            return error;
        }
    }
    if (const int error = close_stream(file)) {
        return error;
    }
    if (replace) {
        return std::rename(file->temporary.c_str(), file->target.c_str()) == 0 ? 0 : errno;
    }
    return link_without_replacing(*file);
}

bool put_in_place(output_file* file, bool replace)
{
    if (file->stream == nullptr) {
        return fail(file, EBADF);
    }
    int error = flush_and_sync(file);
    if (error == 0) {
        error = file->in_place ? close_stream(file) : take_target_name(file, replace);
    }
    if (error != 0) {
        abandon_output_file(file);
        return fail(file, error);
    }
    if (file->in_place) {
        return true;
    }
    forget_temporary(file);
    if (const int synced = sync_directory(directory_of(file->target))) {
        file->replaced = true;
        return fail(file, synced, "its directory could not be synced: " + error_text(synced));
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
        file->descriptor = -1;
    }
    if (!file->temporary.empty()) {
        unlink(file->temporary.c_str());
        forget_temporary(file);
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
        catch_signal_unless_ignored(signal_number, remove_temporary_and_end, SA_RESTART);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}
