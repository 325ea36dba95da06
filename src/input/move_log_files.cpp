// The move log on disk: "imovelog.txt" is replayed one byte per frame, "omovelog.txt" is
// written at exit. Both are plain bytes, one command character each.
#include "input/input.h"
#include "game/game.h"

#include <cerrno>
#include <cstring>

// Feeds a recorded log back into the game and saves the current one. replay_file carries the
// replay's state: while it is non-null, replay_next_move hands one byte per call to
// carry_out_replayed_byte, and end of file or a read error closes it. filename is shared by both
// directions, so messages name the log opened last.
char filename[64];
FILE* replay_file;

void open_replay_file()
{
    std::snprintf(filename, sizeof filename, "%s", "imovelog.txt");
    // The "+" also asks for write access, so a directory fails here; on Linux plain "rb" can open
    // one and fail only at the first read.
    replay_file = std::fopen(filename, "rb+");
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

void replay_next_move()
{
    if (replay_file == nullptr) {
        return;
    }
    // Kept as int so that byte 0xFF (255) stays distinct from EOF.
    const int byte = std::fgetc(replay_file);
    if (byte == EOF) {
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

int write_move_log_to(FILE* file)
{
    // move_log_run yields one contiguous piece at a time; an empty log writes nothing and
    // succeeds.
    for (int32_t written = 0; written < move_count;) {
        const char* chars = nullptr;
        const int32_t run = move_log_run(written, &chars);
        if (std::fwrite(chars, 1, static_cast<size_t>(run), file) != static_cast<size_t>(run)) {
            return errno != 0 ? errno : EIO;
        }
        written += run;
    }
    return 0;
}

move_log_file_result write_move_log_file(const char* path)
{
    move_log_file_result result{};
    FILE* file = std::fopen(path, "wb+");
    if (file == nullptr) {
        result.error = errno;
        return result;
    }
    result.created = 1;
    // Cleared so a stale errno is not reported as the write's error.
    errno = 0;
    result.error = write_move_log_to(file);
    // Buffered bytes may reach the disk only here: with "ADC" on a full disk, fwrite succeeds and
    // fclose fails.
    if (std::fclose(file) != 0 && result.error == 0) {
        result.error = errno != 0 ? errno : EIO;
    }
    return result;
}

int write_move_log()
{
    std::snprintf(filename, sizeof filename, "%s", "omovelog.txt");
    const move_log_file_result result = write_move_log_file(filename);
    if (result.created == 0) {
        std::printf("Failed to create file \"%s\".\n", filename);
    } else if (result.error != 0) {
        std::printf("Failed to write file \"%s\": %s. The move log of this run is incomplete.\n", filename,
                    std::strerror(result.error));
    }
    if (replay_file != nullptr) {
        close_replay_file();
    }
    return result.created != 0 && result.error == 0;
}
