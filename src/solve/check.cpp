// Answers carried out by the rules themselves.
#include "solve/check.h"

#include "input/commands.h"

#include "input/input.h"
#include "solve/placements.h"

namespace solve {

void start_new_game(int32_t first_type, int32_t type_count)
{
    reset_game_state();
    rules_messages = 0;
    block_type = first_type;
    block_type_count = type_count;
    spawn_block();
}

void carry_out_bytes(const char* bytes, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        carry_out_replayed_byte(static_cast<unsigned char>(bytes[i]));
    }
}

void replay_from_new_game(int32_t first_type, int32_t type_count, const std::string& bytes)
{
    start_new_game(first_type, type_count);
    carry_out_bytes(bytes.data(), bytes.size());
}

std::string check_perfect_clear(const game_snapshot& start, const std::string& answer, int max_blocks)
{
    restore_game_snapshot(start);
    rules_messages = 0;
    const int32_t locks_before = blocks_locked;
    const int32_t commands_before = move_count;
    if (!answer.empty()) {
        carry_out_bytes(answer.data(), answer.size() - 1);
    }
    const int32_t locks_before_last = blocks_locked;
    if (!answer.empty()) {
        carry_out_bytes(&answer.back(), 1);
    }
    const int32_t locks = blocks_locked - locks_before;
    std::string why;
    if (answer.empty() || answer.back() != command_character(command_down)) {
        why = "the answer does not end with a lock";
    } else if (blocks_locked == locks_before_last) {
        why = "the last byte of the answer locks no block";
    } else if (locks > max_blocks) {
        why = "the answer locks " + std::to_string(locks) + " blocks";
    } else if (!field_of_grid().empty()) {
        why = "the playfield is not empty after the answer";
    } else if (move_count - commands_before != static_cast<int32_t>(answer.size())) {
        why = "a byte of the answer did not take effect";
    }
    return why;
}

std::string difference_from_target(const target_stack& target)
{
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x < grid_width; x++) {
            const char letter = letter_of_color(grid[x + y * grid_width]);
            const char want = target.letters[y][x];
            const bool fits = want == '+' || (want == '#' ? letter != '.' : letter == want);
            if (!fits) {
                return "row " + std::to_string(y + 1) + " column " + std::to_string(x + 1) + " is " +
                       std::string(1, letter) + ", the target has " + std::string(1, want);
            }
        }
    }
    return "";
}

std::string check_build(int32_t first_type, int32_t type_count, const std::string& answer, const target_stack& target)
{
    replay_from_new_game(first_type, type_count, answer);
    if (std::string difference = difference_from_target(target); !difference.empty()) {
        return difference;
    }
    if (move_count != static_cast<int32_t>(answer.size())) {
        return "a byte of the answer did not take effect";
    }
    return "";
}

} // namespace solve
