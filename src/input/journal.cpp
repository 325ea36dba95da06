// The recovery journal beside "omovelog.txt": the move log of the running game, kept on disk
// while it is played. See journal.h for what it promises.
#include "input/journal.h"
#include "game/game.h"
#include "input/input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

char journal_name[64];
int journal_fd = -1;
int32_t journal_length;
int32_t journal_unsynced;
int32_t journal_synced_locks;
uint32_t journal_synced_ticks;
int32_t journal_syncs;
int32_t journal_failed;

void format_journal_name(char* name, int32_t size, int32_t index)
{
    if (index == 0) {
        std::snprintf(name, static_cast<size_t>(size), "%s", "unsaved-movelog.txt");
    } else {
        std::snprintf(name, static_cast<size_t>(size), "unsaved-movelog-%d.txt", index + 1);
    }
}

void format_recovered_name(char* name, int32_t size, std::time_t when, int32_t attempt)
{
    format_dated_name(name, size, "recovered-movelog", when, attempt);
}

namespace {

enum class claim { taken, held_by_a_running_game, not_there, failed };

constexpr int32_t claim_attempts = 10; // a name replaced while we locked it is looked at again
constexpr int not_a_regular_file = -1; // an error of our own: a FIFO or a device has the name

const char* journal_error_text(int error)
{
    return error == not_a_regular_file ? "it is no regular file" : std::strerror(error);
}

// Opens and locks the journal `name`. It is ours only if the name still leads to the file we
// locked: another game may have recovered or removed it between our open and our lock. The
// open never waits: a FIFO or a device in the journal's place is refused at once.
claim claim_journal(const char* name, int create, int* fd_out, int* error)
{
    constexpr int never_wait = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    for (int32_t attempt = 0; attempt < claim_attempts; attempt++) {
        const int fd = create ? open(name, O_RDWR | O_CREAT | never_wait, 0644) : open(name, O_RDONLY | never_wait);
        if (fd < 0) {
            *error = errno;
            return errno == ENOENT && !create ? claim::not_there : claim::failed;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            *error = errno;
            close(fd);
            return *error == EWOULDBLOCK ? claim::held_by_a_running_game : claim::failed;
        }
        struct stat locked {};
        struct stat named {};
        if (fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            *error = S_ISDIR(locked.st_mode) ? EISDIR : not_a_regular_file;
            close(fd);
            return create ? claim::failed : claim::not_there; // a directory or a device is no journal
        }
        if (stat(name, &named) == 0 && named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
            *fd_out = fd;
            return claim::taken;
        }
        close(fd);
    }
    return claim::held_by_a_running_game;
}

// Gives the journal `name` (locked as `fd`) a recovered log's name, never replacing a file:
// link() fails on an existing name, and renameat2 with RENAME_NOREPLACE serves the file
// systems without hard links. Returns 1 when the journal's name is free again.
int move_to_recovered_name(const char* name, char* recovered, int32_t size)
{
    const std::time_t now = std::time(nullptr);
    for (int32_t attempt = 0; attempt < 100; attempt++) {
        format_recovered_name(recovered, size, now, attempt);
        if (link(name, recovered) == 0) {
            if (unlink(name) != 0) {
                std::printf("Could not remove journal \"%s\" after copying it: %s.\n", name, std::strerror(errno));
                return 0;
            }
            return 1;
        }
        if (errno != EEXIST && renameat2(AT_FDCWD, name, AT_FDCWD, recovered, RENAME_NOREPLACE) == 0) {
            return 1;
        }
        if (errno != EEXIST) {
            std::printf("Could not recover journal \"%s\": %s. It stays where it is.\n", name, std::strerror(errno));
            return 0;
        }
    }
    std::printf("Could not recover journal \"%s\": every recovered name of this second is taken.\n", name);
    return 0;
}

// A left-over journal, locked by us: an empty one is removed, any other becomes a recovered
// log. Returns 1 when the name is free again.
int recover_journal(const char* name, int fd)
{
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        return 0;
    }
    if (status.st_size == 0) {
        return unlink(name) == 0;
    }
    char recovered[80];
    if (!move_to_recovered_name(name, recovered, sizeof recovered)) {
        return 0;
    }
    std::printf("Recovered %lld commands of an unfinished game into \"%s\" (copy it to imovelog.txt to replay it).\n",
                static_cast<long long>(status.st_size), recovered);
    return 1;
}

void report_journal_failure(const char* what, int error)
{
    std::printf("Journal \"%s\" could not be %s: %s. The game goes on without it.\n", journal_name, what,
                journal_error_text(error));
}

// The journal stops here for this run and the game goes on as without one. The file keeps what
// it holds, still locked: at the end it is removed with the others once "omovelog.txt" is
// written, and kept if that fails too (a full disk), as the best record there is.
void stop_journal(const char* what)
{
    report_journal_failure(what, errno);
    journal_failed = 1;
}

void take_journal(int fd, uint32_t now_ms)
{
    journal_fd = fd;
    journal_failed = 0;
    journal_length = 0;
    journal_unsynced = 0;
    journal_synced_locks = blocks_locked;
    journal_synced_ticks = now_ms;
    take_move_log_low_water(); // the journal is empty: nothing in it can be stale
    // The new name itself must survive a power cut. Some file systems cannot sync a directory
    // (and one that cannot be opened cannot be synced): the file's own syncs are what there is
    // then. A sync that fails for another reason (a failing disk) ends the journal, said.
    const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        const int error = fsync(directory) == 0 ? 0 : errno;
        close(directory);
        if (error != 0 && error != EINVAL && error != EROFS && error != ENOTSUP) {
            errno = error;
            stop_journal("synced");
        }
    }
}

// Cuts the file back to the characters a load left unchanged, then appends every command
// after them with one write (the log's pages as separate pieces of it).
void bring_journal_up_to_date()
{
    const int32_t low_water = take_move_log_low_water();
    if (low_water < journal_length) {
        if (ftruncate(journal_fd, low_water) != 0) {
            stop_journal("cut back");
            return;
        }
        journal_length = low_water;
        journal_unsynced = 1;
    }
    if (move_count <= journal_length) {
        return;
    }
    iovec pieces[move_log_page_count + 1];
    int piece_count = 0;
    for (int32_t at = journal_length; at < move_count && piece_count < move_log_page_count + 1;) {
        const char* chars = nullptr;
        const int32_t run = move_log_run(at, &chars);
        pieces[piece_count++] = {const_cast<char*>(chars), static_cast<size_t>(run)};
        at += run;
    }
    const ssize_t written = pwritev(journal_fd, pieces, piece_count, journal_length);
    if (written < 0) {
        stop_journal("written");
        return;
    }
    journal_length += static_cast<int32_t>(written); // a short write: the rest goes next frame
    journal_unsynced = 1;
}

void sync_journal(uint32_t now_ms)
{
    if (fdatasync(journal_fd) != 0) {
        stop_journal("synced");
        return;
    }
    journal_unsynced = 0;
    journal_synced_locks = blocks_locked;
    journal_synced_ticks = now_ms;
    journal_syncs++;
}

} // namespace

void recover_left_over_journals()
{
    char name[64];
    for (int32_t index = 0; index < journal_name_count; index++) {
        format_journal_name(name, sizeof name, index);
        int fd = -1;
        int error = 0;
        const claim result = claim_journal(name, 0, &fd, &error);
        if (result == claim::taken) {
            recover_journal(name, fd);
            close(fd);
        } else if (result == claim::failed) {
            // A journal that cannot even be looked at may hold a game: said, and left for next time.
            std::printf("Could not look at journal \"%s\": %s. It stays where it is.\n", name,
                        journal_error_text(error));
        }
    }
}

void open_journal(uint32_t now_ms)
{
    for (int32_t index = 0; index < journal_name_count; index++) {
        format_journal_name(journal_name, sizeof journal_name, index);
        int fd = -1;
        int error = 0;
        const claim result = claim_journal(journal_name, 1, &fd, &error);
        if (result == claim::held_by_a_running_game) {
            continue;
        }
        if (result != claim::taken) {
            report_journal_failure("created", error);
            journal_name[0] = '\0';
            return;
        }
        struct stat status {};
        if (fstat(fd, &status) == 0 && status.st_size == 0) {
            take_journal(fd, now_ms);
            return;
        }
        // Left by a game that ended after our start-up looked: recovered, then the name is ours.
        const int freed = recover_journal(journal_name, fd);
        close(fd);
        index -= freed;
    }
    std::printf("No journal for this game: %d other games hold every journal name in this directory.\n",
                journal_name_count);
    journal_name[0] = '\0';
}

void keep_journal(uint32_t now_ms)
{
    if (journal_fd < 0 || journal_failed) {
        return;
    }
    bring_journal_up_to_date();
    if (journal_failed || !journal_unsynced) {
        return;
    }
    if (blocks_locked != journal_synced_locks || now_ms - journal_synced_ticks >= journal_sync_interval_ms) {
        sync_journal(now_ms);
    }
}

void close_journal(int move_log_saved)
{
    if (journal_fd < 0) {
        return;
    }
    if (move_log_saved) {
        if (unlink(journal_name) != 0) {
            std::printf("Could not remove journal \"%s\": %s.\n", journal_name, std::strerror(errno));
        }
    } else {
        if (!journal_failed) {
            bring_journal_up_to_date();
        }
        if (journal_failed || fdatasync(journal_fd) != 0) {
            std::printf("Only the first %d commands of this game are kept, in \"%s\".\n", journal_length, journal_name);
        } else {
            std::printf("The %d commands of this game are kept in \"%s\" (copy it to imovelog.txt to replay them).\n",
                        journal_length, journal_name);
        }
    }
    close(journal_fd);
    journal_fd = -1;
    journal_name[0] = '\0';
}
