// Fuzz target for the solver on short logs: from the position a short log leads to, a perfect
// clear; or the stack a short log built, to be built again from a new game. Every answer the
// search gives (found, or the best so far when its 20 ms run out) must do what it claims when
// the rules carry it out.
//
// Input: one byte of block options (1 -longboi, 2 -tgirl, else none), one byte choosing the
// search (even: perfect clear, odd: build) and its most blocks (1 to 3), then the log (at most
// 64 bytes are used).
#include "fuzz_check.h"
#include "game/game.h"
#include "input/input.h"
#include "solve/search.h"

#include <chrono>
#include <string>

namespace {

constexpr size_t longest_log = 64;
constexpr auto search_time = std::chrono::milliseconds(20);

void carry_out(const std::string& log)
{
    for (const char byte : log) {
        carry_out_replayed_byte(static_cast<unsigned char>(byte));
    }
}

void check_answer(const solve::search_answer& answer, int max_blocks)
{
    check(answer.blocks >= 1 && answer.blocks <= max_blocks);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint32_t options = take_number(&data, &size, 1) % 4;
    const uint32_t search = take_number(&data, &size, 1);
    const std::string log(reinterpret_cast<const char*>(data), std::min(size, longest_log));
    const int32_t type = options == 2 ? 1 : 0;
    const int32_t count = options == 1 || options == 2 ? 1 : block_type_total;
    solve::search_limits limits;
    limits.max_blocks = 1 + static_cast<int>(search / 2 % 3);
    limits.time_limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(search_time);

    solve::start_new_game(type, count);
    carry_out(log);
    if (search % 2 == 0) {
        const solve::search_answer answer = solve::find_perfect_clear(solve::position_of_rules(), limits);
        if (!answer.commands.empty()) {
            check_answer(answer, limits.max_blocks);
            check(solve::check_perfect_clear(type, count, log, answer.commands, limits.max_blocks).empty());
        }
        return 0;
    }
    if (lines_cleared_total > 0) {
        return 0; // a stack to build is made without clearing a row
    }
    std::string problem;
    const auto target = solve::read_target(solve::picture_of_playfield(), &problem);
    check(target.has_value());
    const solve::search_answer answer = solve::find_build(solve::start_of_game(type, count), *target, limits);
    if (!answer.commands.empty()) {
        check_answer(answer, limits.max_blocks);
        check(solve::check_build(type, count, answer.commands, *target).empty());
    }
    return 0;
}
