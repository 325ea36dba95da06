// morvat-replay: carries out a move log file the way the game's replay does, without a
// window and as fast as the machine allows, then prints the final state.
//
//   morvat-replay [-longboi] [-tgirl] [-o OUT] FILE
#include "game/game.h"
#include "input/input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct options {
    const char* input = nullptr;
    const char* output = nullptr;
};

// Always returns 2, so a caller can print the problem and hand back the exit status in one
// statement.
int usage(const char* problem)
{
    std::fprintf(stderr, "morvat-replay: %s\nusage: morvat-replay [-longboi] [-tgirl] [-o OUT] FILE\n", problem);
    return 2;
}

// Same block options as the game; returns 0 when the arguments are sound.
int read_options(int argc, char** argv, options* chosen)
{
    for (int i = 1; i < argc; i++) {
        const char* argument = argv[i];
        // apply_block_option sees each argument first, so an option it accepts is used up here and
        // never taken for a file name.
        if (apply_block_option(argument) != block_option::none) {
            continue;
        }
        if (std::strcmp(argument, "-o") == 0) {
            if (i + 1 >= argc) {
                return usage("-o needs a file name");
            }
            // The extra step of i keeps the output name from being read as FILE on the next turn.
            // A later -o replaces an earlier one.
            chosen->output = argv[++i];
        } else if (argument[0] == '-' && argument[1] != '\0') {
            std::fprintf(stderr, "morvat-replay: unknown option \"%s\"\n", argument);
            return usage("see the options below");
        } else if (chosen->input != nullptr) {
            return usage("only one FILE can be replayed");
        } else {
            // A lone "-" ends up here too, as only a dash with something after it counts as an
            // option. It is then opened as a file of that name, not as standard input.
            chosen->input = argument;
        }
    }
    return chosen->input == nullptr ? usage("no FILE given") : 0;
}

// Carries out each byte as it is read, so when a read fails partway the bytes before it have
// already changed the game.
int replay_file_contents(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "morvat-replay: cannot open \"%s\": %s\n", path, std::strerror(errno));
        return 1;
    }
    // Static because a buffer of 1 MiB could be too much for the stack.
    static unsigned char chunk[1 << 20];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        for (size_t i = 0; i < got; i++) {
            carry_out_replayed_byte(chunk[i]);
        }
    }
    const int failed = std::ferror(file);
    // Saved before fclose, which may change errno itself.
    const int error = errno;
    std::fclose(file);
    if (failed) {
        std::fprintf(stderr, "morvat-replay: cannot read \"%s\": %s\n", path, std::strerror(error));
        return 1;
    }
    return 0;
}

int write_log(const char* path)
{
    const move_log_file_result result = write_move_log_file(path);
    if (result.error != 0) {
        std::fprintf(stderr, "morvat-replay: cannot %s \"%s\": %s\n", result.created ? "write" : "create", path,
                     std::strerror(result.error));
        return 1;
    }
    return 0;
}

// Searches block_types in order, so the first type with the color gives the letter. A color that
// no type has shows as '?'.
char letter_of_color(int32_t color)
{
    if (color == empty_color) {
        return '.';
    }
    for (const block_type_info& type : block_types) {
        if (type.color == color) {
            return static_cast<char>(type.id);
        }
    }
    return '?';
}

char letter_of_block(const block& b)
{
    return b.id == 0 ? '-' : static_cast<char>(b.id);
}

void print_state()
{
    std::printf("score %d\nlines %d\ncombo %d\nback_to_back %d\nmove_count %d\nthis %c\nhold %c\n", score,
                lines_cleared_total, combo, back_to_back, move_count, letter_of_block(main_block),
                hold_used ? letter_of_block(hold_block) : '-');
    for (int32_t y = 0; y < grid_height; y++) {
        char row[grid_width + 1];
        for (int32_t x = 0; x < grid_width; x++) {
            // The grid is stored row by row, so the cell below this one is grid_width entries
            // further on.
            row[x] = letter_of_color(grid[x + y * grid_width]);
        }
        row[grid_width] = '\0';
        std::puts(row);
    }
}

} // namespace

int main(int argc, char** argv)
{
    options chosen;
    if (const int status = read_options(argc, argv, &chosen)) {
        return status;
    }
    rules_messages = 0;
    // read_options has applied the block options by now, so they are in place before this first
    // spawn.
    spawn_block();
    if (replay_file_contents(chosen.input) != 0) {
        return 1;
    }
    // Printed before the log is written, so a failed write still leaves the final state on the
    // output.
    print_state();
    if (chosen.output != nullptr && write_log(chosen.output) != 0) {
        return 1;
    }
    // Output may sit in the buffer until here, so a failure such as a full disk may show only in
    // this flush.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
