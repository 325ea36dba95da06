// The move log on disk: "imovelog.txt" is replayed one byte per frame, "omovelog.txt" is
// written at exit. Both are plain bytes, one command character each.
#include "input/input.h"
#include "game/game.h"
#include "common/output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Feeds a recorded log back into the game and saves the current one. replay_file carries the
// replay's state: while it is non-null, replay_next_move hands one byte per call to
// carry_out_replayed_byte, and end of file or a read error closes it. filename is shared by both
// directions, so messages name the log opened last.
char filename[64];
FILE* replay_file;

namespace {

// "rb+" as the game has always opened it, but never waiting: a FIFO or a terminal in its place
// gives what has arrived, frame by frame, and a frame with nothing waiting carries out nothing.
FILE* open_replay_stream(const char* name)
{
    const int descriptor = open(name, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    FILE* stream = fdopen(descriptor, "rb+");
    if (stream == nullptr) {
        close(descriptor);
    }
    return stream;
}

} // namespace

void open_replay_file()
{
    std::snprintf(filename, sizeof filename, "%s", "imovelog.txt");
    replay_file = open_replay_stream(filename);
    if (replay_file != nullptr) {
        std::printf("input file \"%s\" is opened.\n", filename);
        std::printf("Will read commands from this file before keyboard. \"%s\".\n", filename);
    } else {
        std::printf("Failed to open input file \"%s\".\n", filename);
        std::printf("This is not an error. It just means input is keyboard only. \"%s\".\n", filename);
    }
}

namespace {

// Needs an open file. The nullptr ends the replay and keeps write_move_log from closing it twice.
void close_replay_file()
{
    std::fclose(replay_file);
    replay_file = nullptr;
}

} // namespace

int replay_next_move()
{
    if (replay_file == nullptr) {
        return 0;
    }
    errno = 0;
    const int byte = std::fgetc(replay_file);
    if (byte == EOF) {
        if (std::ferror(replay_file) && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            std::clearerr(replay_file); // nothing has arrived yet: perhaps in the next frame
            return 0;
        }
        if (std::ferror(replay_file)) {
            // A failing disk gives no more commands; carrying on would read garbage or spin.
            std::printf("Error reading input file \"%s\": %s.\n", filename, std::strerror(errno));
        } else {
            std::puts("End of file reached.");
        }
        std::puts("Now use keyboard input.");
        close_replay_file();
        return 0;
    }
    carry_out_replayed_byte(static_cast<unsigned char>(byte));
    return 1;
}

namespace {

// Writes the log's characters from *written up to move_count, counting them in *written;
// returns 0, or errno of the first failed write.
int write_log_from(FILE* file, int32_t* written)
{
    while (*written < move_count) {
        const char* chars = nullptr;
        const int32_t run = move_log_run(*written, &chars);
        if (std::fwrite(chars, 1, static_cast<size_t>(run), file) != static_cast<size_t>(run)) {
            return errno != 0 ? errno : EIO;
        }
        *written += run;
    }
    return 0;
}

} // namespace

int write_move_log_to(FILE* file)
{
    int32_t written = 0;
    return write_log_from(file, &written);
}

bool open_move_log_stream(move_log_stream* stream, const char* path)
{
    stream->written = 0;
    stream->result = {};
    if (!open_output_file(&stream->file, path)) {
        stream->result.error = stream->file.error_number;
        stream->result.reason = stream->file.error;
        return false;
    }
    stream->result.created = 1;
    stream->result.in_place = stream->file.in_place;
    return true;
}

void drain_move_log_stream(move_log_stream* stream)
{
    if (stream->result.error != 0) {
        return;
    }
    errno = 0;
    if (const int error = write_log_from(stream->file.stream, &stream->written)) {
        stream->result.error = error;
        stream->result.reason = std::strerror(error);
    }
}

int finish_move_log_stream(move_log_stream* stream, int replace)
{
    drain_move_log_stream(stream);
    if (stream->result.error != 0) {
        abandon_output_file(&stream->file);
    } else if (!(replace ? commit_output_file(&stream->file) : commit_new_output_file(&stream->file))) {
        stream->result.error = stream->file.error_number;
        stream->result.reason = stream->file.error;
        stream->result.replaced = stream->file.replaced;
    }
    return stream->result.error == 0;
}

void abandon_move_log_stream(move_log_stream* stream)
{
    abandon_output_file(&stream->file);
}

move_log_file_result write_move_log_file(const char* path, int replace)
{
    move_log_stream stream;
    if (open_move_log_stream(&stream, path)) {
        finish_move_log_stream(&stream, replace);
    }
    return stream.result;
}

namespace {

// Which file "omovelog.txt" was when this program last looked: at start-up, and after each
// write of its own (a page plays several games in one run). A rename over the name makes a new
// file, and its change time is new even when the system gives an old inode number again.
struct file_identity {
    int exists;
    dev_t device;
    ino_t inode;
    timespec changed;
};

file_identity move_log_seen; // "omovelog.txt" as this program last saw it
int move_log_ours;           // 1 when that file is one this program wrote

file_identity identity_of(const char* path)
{
    struct stat status {};
    if (stat(path, &status) != 0) {
        return {};
    }
    return {1, status.st_dev, status.st_ino, status.st_ctim};
}

bool same_identity(const file_identity& a, const file_identity& b)
{
    return a.exists == b.exists &&
           (!a.exists || (a.device == b.device && a.inode == b.inode && a.changed.tv_sec == b.changed.tv_sec &&
                          a.changed.tv_nsec == b.changed.tv_nsec));
}

// A run without a command would write an empty file: over a game's log, it writes nothing.
bool leaves_log_as_it_is()
{
    const file_identity now = identity_of(filename);
    if (move_count > 0 || !now.exists || (move_log_ours && same_identity(now, move_log_seen))) {
        return false;
    }
    std::printf("Nothing was recorded: \"%s\" stays as it was.\n", filename);
    return true;
}

// Another game wrote "omovelog.txt" while this one ran: its file gets a name of its own (a
// second link to it, made only where no file has the name) before this game's log replaces it.
// Returns 0 when it cannot be kept: then this game's log is not written over it.
int keep_other_games_log()
{
    struct stat status {};
    if (stat(filename, &status) != 0 || !S_ISREG(status.st_mode) ||
        same_identity(identity_of(filename), move_log_seen)) {
        return 1;
    }
    char kept[96];
    int error = EEXIST;
    for (int32_t attempt = 0; attempt < 100 && error == EEXIST; attempt++) {
        format_dated_name(kept, sizeof kept, "omovelog", status.st_mtim.tv_sec, attempt);
        error = linkat(AT_FDCWD, filename, AT_FDCWD, kept, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    if (error != 0) {
        std::printf(
            "\"%s\" was written by another game since this one started and cannot be kept: %s. It stays, "
            "and this game's log is not written over it.\n",
            filename, std::strerror(error));
        return 0;
    }
    std::printf("\"%s\" was written by another game since this one started: it is kept as \"%s\".\n", filename, kept);
    return 1;
}

void report_failure(const move_log_file_result& result)
{
    if (result.created == 0) {
        std::printf("Failed to create file \"%s\".\n", filename);
        std::printf("\"%s\": %s.\n", filename, result.reason.c_str());
    } else if (result.error != 0) {
        // The log went to a file beside it, which takes the name only once whole.
        const char* after = result.in_place   ? ""
                            : result.replaced ? " The new log is in place, but may not outlast a power cut."
                                              : " The file is left as it was.";
        std::printf("Failed to write file \"%s\": %s.%s\n", filename, result.reason.c_str(), after);
    }
}

int write_own_log()
{
    if (!keep_other_games_log()) {
        return 0;
    }
    const move_log_file_result result = write_move_log_file(filename);
    report_failure(result);
    if (result.created == 0 || result.error != 0) {
        return 0;
    }
    move_log_seen = identity_of(filename);
    move_log_ours = 1;
    return 1;
}

} // namespace

void note_move_log_at_start()
{
    move_log_seen = identity_of("omovelog.txt");
    move_log_ours = 0;
}

int write_move_log()
{
    std::snprintf(filename, sizeof filename, "%s", "omovelog.txt");
    const int saved = leaves_log_as_it_is() || write_own_log();
    if (move_count > 0 && !keep_finished_game(kept_games_directory)) {
        kept_copy_failed = 1;
    }
    if (replay_file != nullptr) {
        close_replay_file();
    }
    return saved;
}
