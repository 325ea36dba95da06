// The move log on disk: "imovelog.txt" is replayed one byte per frame, "omovelog.txt" is
// written at exit. Both are plain bytes, one command character each.
#include "input/input.h"
#include "game/game.h"
#include "common/output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

void close_replay_file()
{
    std::fclose(replay_file);
    replay_file = nullptr;
}

} // namespace

void replay_next_move()
{
    if (replay_file == nullptr) {
        return;
    }
    errno = 0;
    const int byte = std::fgetc(replay_file);
    if (byte == EOF) {
        if (std::ferror(replay_file) && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            std::clearerr(replay_file); // nothing has arrived yet: perhaps in the next frame
            return;
        }
        if (std::ferror(replay_file)) {
            // A failing disk gives no more commands; carrying on would read garbage or spin.
            std::printf("Error reading input file \"%s\": %s.\n", filename, std::strerror(errno));
        } else {
            std::puts("End of file reached.");
        }
        std::puts("Now use keyboard input.");
        close_replay_file();
        return;
    }
    carry_out_replayed_byte(static_cast<unsigned char>(byte));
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
    stream->result.in_place = stream->file.temporary.empty();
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

int finish_move_log_stream(move_log_stream* stream)
{
    drain_move_log_stream(stream);
    if (stream->result.error != 0) {
        abandon_output_file(&stream->file);
    } else if (!commit_output_file(&stream->file)) {
        stream->result.error = stream->file.error_number;
        stream->result.reason = stream->file.error;
    }
    return stream->result.error == 0;
}

void abandon_move_log_stream(move_log_stream* stream)
{
    abandon_output_file(&stream->file);
}

move_log_file_result write_move_log_file(const char* path)
{
    move_log_stream stream;
    if (open_move_log_stream(&stream, path)) {
        finish_move_log_stream(&stream);
    }
    return stream.result;
}

int write_move_log()
{
    std::snprintf(filename, sizeof filename, "%s", "omovelog.txt");
    const move_log_file_result result = write_move_log_file(filename);
    if (result.created == 0) {
        std::printf("Failed to create file \"%s\".\n", filename);
        std::printf("\"%s\": %s.\n", filename, result.reason.c_str());
    } else if (result.error != 0) {
        // The log went to a file beside it, renamed over the old one only once whole.
        std::printf("Failed to write file \"%s\": %s.%s\n", filename, result.reason.c_str(),
                    result.in_place ? "" : " The file is left as it was.");
    }
    if (replay_file != nullptr) {
        close_replay_file();
    }
    return result.created != 0 && result.error == 0;
}
