// The coach's share of a frame, without a window: a made-up game carried out as keys through the
// coach (coach/coach.h), as the game loop carries them out, the coach's own work after each
// command timed (the lock's fewest found in the frame of the lock), then retries from the end,
// each timed, and the memory the coach keeps.
//
//   coach_bench LOG [RETRIES]
#include "coach/coach.h"
#include "coach/coach_state.h"
#include "game/game.h"
#include "input/input.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double micros_since(clock_type::time_point start)
{
    return std::chrono::duration<double, std::micro>(clock_type::now() - start).count();
}

void print_times(const char* what, std::vector<double> times)
{
    if (times.empty()) {
        return;
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double share) {
        return times[static_cast<size_t>(share * static_cast<double>(times.size() - 1))];
    };
    std::printf("%-34s %8zu  median %7.2f us  p95 %7.2f us  worst %8.2f us\n", what, times.size(), at(0.5), at(0.95),
                times.back());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: coach_bench LOG [RETRIES]\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const int retries = argc > 2 ? std::atoi(argv[2]) : 1000;
    reset_game_state();
    rules_messages = 0;
    coach_chosen = {coach_mode::on, 0};
    spawn_block();
    start_coaching();
    std::vector<double> lock_frames, other_frames, retry_frames;
    for (const char c : log) {
        const int32_t locks = blocks_locked;
        coach_before_command();
        move_id = c;
        carry_out_logged_command();
        const auto start = clock_type::now();
        coach_after_command(command_of_byte(static_cast<unsigned char>(c)), command_source::key);
        take_coach_news();
        (blocks_locked != locks ? lock_frames : other_frames).push_back(micros_since(start));
    }
    std::printf("%zu bytes, %lld locks, %d commands recorded\n", log.size(),
                static_cast<long long>(coach_game_totals().locks), move_count);
    print_times("the coach after a command", other_frames);
    print_times("the coach after a lock", lock_frames);
    for (int i = 0; i < retries && coach_last_lock() != nullptr; i++) {
        const auto start = clock_type::now();
        coach_retry_block();
        take_coach_news();
        retry_frames.push_back(micros_since(start));
    }
    print_times("a retry, one lock further back", retry_frames);
    std::printf("kept: %zu snapshots (%zu KiB), %zu locks (%zu KiB)\n", kept_snapshot_count(),
                kept_snapshot_count() * sizeof(game_snapshot) / 1024, coach_now.locks.size(),
                coach_now.locks.size() * sizeof(coached_lock) / 1024);
    return 0;
}
