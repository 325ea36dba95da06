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
#include "solve/check.h"
#include "solve/search.h"

#include <chrono>
#include <string>

namespace {

constexpr size_t longest_log = 64;
constexpr auto search_time = std::chrono::milliseconds(20);

// No more blocks than allowed; none only for the empty answer (an empty stack is built by it).
void check_answers(const solve::search_answer& answer, int max_blocks)
{
    check(answer.blocks >= 0 && answer.blocks <= max_blocks);
    for (const std::string& bytes : answer.answers) {
        check(answer.blocks > 0 || bytes.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint32_t options = take_number(&data, &size, 1) % 4;
    const uint32_t search = take_number(&data, &size, 1);
    const std::string log(reinterpret_cast<const char*>(data), std::min(size, longest_log));
    const int32_t type = options == 2 ? 1 : 0;
    const int32_t count = options == 1 || options == 2 ? 1 : block_type_total;
    solve::search_settings settings;
    settings.max_blocks = 1 + static_cast<int>(search / 2 % 3);
    settings.time_limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(search_time);

    solve::replay_from_new_game(type, count, log);
    if (search % 2 == 0) {
        const game_snapshot start = take_game_snapshot();
        const solve::search_answer answer = solve::find_perfect_clear(solve::position_of_rules(), settings);
        check_answers(answer, settings.max_blocks);
        for (const std::string& bytes : answer.answers) {
            check(solve::check_perfect_clear(start, bytes, settings.max_blocks).empty());
        }
        return 0;
    }
    if (lines_cleared_total > 0) {
        return 0; // a stack to build is made without clearing a row
    }
    std::string problem;
    const auto target = solve::read_target(solve::picture_of_playfield(), &problem);
    check(target.has_value());
    const solve::search_answer answer = solve::find_build(solve::start_of_game(type, count), *target, settings);
    check_answers(answer, settings.max_blocks);
    for (const std::string& bytes : answer.answers) {
        check(solve::check_build(type, count, bytes, *target).empty());
    }
    return 0;
}
