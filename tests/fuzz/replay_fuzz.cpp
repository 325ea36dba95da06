// Fuzz target for the replay: any byte string, carried out byte by byte as the game's
// replay does, must keep the game state sound, and the log it records must replay to the
// very same game.
//
// An input that starts with '-' begins with the game's block options, separated by blanks and
// ended by a zero byte ("-tgirl\0SSS..."); the rest, or a whole input that does not start
// with '-', is the move log. Built and run by tools/fuzz.sh.
#include "fuzz_check.h"
#include "game/game.h"
#include "input/input.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes the block options off the front of the input and starts the game with them.
std::vector<unsigned char> start_game(const uint8_t* data, size_t size)
{
    reset_game_state();
    rules_messages = 0;
    size_t log_start = 0;
    if (size > 0 && data[0] == '-') {
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
        log_start = end != nullptr ? static_cast<size_t>(end - data) + 1 : size;
        std::string word;
        for (size_t i = 0; i <= log_start && i < size; i++) {
            if (i == log_start || data[i] == ' ' || data[i] == 0) {
                apply_block_option(word.c_str());
                word.clear();
            } else {
                word += static_cast<char>(data[i]);
            }
        }
    }
    spawn_block();
    return std::vector<unsigned char>(data + log_start, data + size);
}

MORVAT_FUZZ_CHECKER bool is_block_colour(int32_t v)
{
    for (const block_type_info& type : block_types) {
        if (type.color == v) {
            return true;
        }
    }
    return false;
}

MORVAT_FUZZ_CHECKER bool block_is_whole(const block& b)
{
    if (b.id == 0 && b.color == 0) {
        return false;
    }
    for (const block_type_info& type : block_types) {
        if (type.id == b.id) {
            return type.color == b.color && type.width == b.width && b.spawn_y == 0 &&
                   b.spawn_x == (grid_width - type.width) / 2;
        }
    }
    return false;
}

// The block cycle the options chose: a single-type mode never leaves its type.
struct cycle_at_start {
    int32_t type, count;
};

MORVAT_FUZZ_CHECKER void check_state(cycle_at_start cycle, int32_t bytes_done)
{
    // The active block is a real block with every occupied cell inside the playfield.
    check(block_is_whole(main_block));
    int32_t occupied = 0;
    for (int32_t r = 0; r < max_block_width; r++) {
        for (int32_t c = 0; c < max_block_width; c++) {
            if (main_block.cells[r * max_block_width + c] != 0) {
                occupied++;
                const int32_t x = main_block.x + c;
                const int32_t y = main_block.y + r;
                check(x >= 0 && x < grid_width && y >= 0 && y < grid_height);
            }
        }
    }
    check(occupied == 4);
    check(hold_used == 0 || hold_used == 1);
    if (hold_used) {
        check(block_is_whole(hold_block));
    }

    // The grid holds block colours only and never a full row.
    for (int32_t y = 0; y < grid_height; y++) {
        int32_t filled = 0;
        for (int32_t x = 0; x < grid_width; x++) {
            const int32_t v = grid[x + y * grid_width];
            check(v == empty_color || is_block_colour(v));
            filled += v != empty_color;
        }
        check(filled < grid_width);
    }
    // Counters.
    check(block_type >= 0 && block_type < block_type_total);
    check(block_type_count == cycle.count);
    check(cycle.count == block_type_total || block_type == cycle.type);
    check(lines_cleared >= 0 && lines_cleared <= 4);
    check(lines_cleared_last >= 0 && lines_cleared_last <= 4);
    check(lines_cleared_total >= 0 && lines_cleared_total <= bytes_done);
    check(combo >= 0 && combo <= lines_cleared_total);
    check(back_to_back >= 0 && back_to_back <= combo + lines_cleared_total);
    check(score >= 0 && score % 100 == 0 && score <= 2400 * lines_cleared_total);
    check(last_move_spin == 0 || last_move_spin == 1);
    check(move_count >= 0 && move_count <= bytes_done);
}

// The game a replay ends in, without the scratch values that a byte with no effect may
// leave behind (the trial copy, the last collision result, the last byte).
game_snapshot current_outcome()
{
    game_snapshot outcome = take_game_snapshot();
    outcome.temp_block = block{};
    outcome.last_move_fail = 0;
    outcome.move_id = 0;
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<unsigned char> log = start_game(data, size);
    const cycle_at_start cycle{block_type, block_type_count};
    const int32_t length = static_cast<int32_t>(log.size());
    check_state(cycle, 0);
    for (int32_t i = 0; i < length; i++) {
        const uint8_t byte = log[i];
        const int32_t before = move_count;
        carry_out_replayed_byte(byte);
        const int32_t added = move_count - before;
        check(move_id == static_cast<char>(byte));
        if (byte == 'S' || byte == 'C' || byte == '[' || byte == ']') {
            check(added == 1);
        } else if (byte == 'W' || byte == 'A' || byte == 'D' || byte == 'X' || byte == 'Z') {
            check(added == 0 || added == 1);
        } else {
            check(added == 0);
        }
        if (added == 1) {
            check(move_log[before] == static_cast<char>(byte));
        }
        check_state(cycle, i + 1);
    }

    // Locking wrote inside the playfield only.
    for (int32_t i = grid_width * grid_height; i < grid_capacity; i++) {
        check(grid[i] == 0);
    }

    // What was recorded replays to the same game and records itself again, byte for byte.
    const std::vector<char> recorded(move_log, move_log + move_count);
    const game_snapshot first = current_outcome();
    start_game(data, size);
    for (char c : recorded) {
        carry_out_replayed_byte(static_cast<unsigned char>(c));
    }
    const game_snapshot second = current_outcome();
    check(move_count == static_cast<int32_t>(recorded.size()));
    check(recorded.empty() || std::memcmp(move_log, recorded.data(), recorded.size()) == 0);
    check(same_game_state(first, second));
    return 0;
}
