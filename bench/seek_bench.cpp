// Seek benchmark of the replay viewer's engine (src/studio/log_index): how long the one
// pass at opening takes, and how long a seek takes, the worst ones above all.
//
//   seek_bench [-longboi] [-tgirl] FILE
//
// The worst seek is one that must restore a kept snapshot and then carry out
// snapshot_interval - 1 bytes: the position just before the next snapshot, reached from the
// log's end. Every such position of the log is timed, from the end each time, and so are
// 2000 seeks to random positions from random positions. Also timed: the square's angle of a
// frame far into the log after the angle of frame 1 (what the viewer's picture costs after a
// jump back and forth), which the drawing code keeps checkpoints for.
#include "draw/draw.h"
#include "game/game.h"
#include "studio/log_index.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double micros_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// The thread's own CPU time: on a busy machine the wall clock also counts the time the
// scheduler gave to other programs.
double thread_cpu_micros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

struct timing {
    double wall_micros;
    double cpu_micros;
};

template <class F>
timing time_of(F&& work)
{
    const double cpu_start = thread_cpu_micros();
    const auto start = Clock::now();
    work();
    return {micros_between(start, Clock::now()), thread_cpu_micros() - cpu_start};
}

timing seek_timing(int64_t from, int64_t to)
{
    seek_log_position(from);
    return time_of([&] { seek_log_position(to); });
}

void print_spread(const char* what, std::vector<timing> timings)
{
    for (int pass = 0; pass < 2; pass++) {
        std::vector<double> micros;
        for (const timing& t : timings) {
            micros.push_back(pass == 0 ? t.wall_micros : t.cpu_micros);
        }
        std::sort(micros.begin(), micros.end());
        double sum = 0;
        for (double m : micros) {
            sum += m;
        }
        std::printf("%s, %zu times, %s: worst %.1f us, median %.1f us, mean %.1f us\n", what, micros.size(),
                    pass == 0 ? "wall clock" : "CPU time", micros.back(), micros[micros.size() / 2],
                    sum / static_cast<double>(micros.size()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const char* path = nullptr;
    for (int i = 1; i < argc; i++) {
        if (apply_block_option(argv[i]) == block_option::none) {
            path = argv[i];
        }
    }
    if (path == nullptr) {
        std::fprintf(stderr, "usage: seek_bench [-longboi] [-tgirl] FILE\n");
        return 2;
    }
    if (const std::string problem = read_log_file(path); !problem.empty()) {
        std::fprintf(stderr, "seek_bench: %s\n", problem.c_str());
        return 1;
    }
    rules_messages = 0;
    spawn_block();
    const int64_t size = static_cast<int64_t>(log_bytes.size());
    const auto start = Clock::now();
    index_log();
    const double index_ms = micros_between(start, Clock::now()) / 1000;
    std::printf(
        "log %lld bytes, %lld locks; index pass %.1f ms (%.1f million bytes a second); snapshot every %lld "
        "bytes, %zu kept, %.1f MiB\n",
        static_cast<long long>(size), static_cast<long long>(lock_count()), index_ms,
        static_cast<double>(size) / index_ms / 1000, static_cast<long long>(snapshot_interval), kept_snapshots.size(),
        static_cast<double>(kept_snapshots.size() * sizeof(kept_snapshot)) / (1 << 20));

    std::vector<timing> worst_kind;
    for (int64_t before_next = snapshot_interval - 1; before_next < size; before_next += snapshot_interval) {
        worst_kind.push_back(seek_timing(size, before_next));
    }
    if (!worst_kind.empty()) {
        print_spread("end -> just before each kept snapshot", worst_kind);
    }
    std::vector<timing> random_kind;
    uint64_t state = 88172645463325252ULL;
    for (int i = 0; i < 2000; i++) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const int64_t from = static_cast<int64_t>(state % static_cast<uint64_t>(size + 1));
        const int64_t to = static_cast<int64_t>((state >> 20) % static_cast<uint64_t>(size + 1));
        random_kind.push_back(seek_timing(from, to));
    }
    print_spread("random -> random", random_kind);
    print_spread("end -> start", {seek_timing(size, 0)});

    square_radians_in_frame(size + 1); // the checkpoints along the way are taken once
    std::vector<timing> square;
    for (int i = 0; i < 20; i++) {
        square_radians_in_frame(1);
        square.push_back(time_of([&] { square_radians_in_frame(size + 1 - i); }));
    }
    print_spread("square's angle at the end after frame 1", square);
    std::printf("(one seek's worst is a snapshot restored and %lld bytes carried out)\n",
                static_cast<long long>(snapshot_interval - 1));
    return 0;
}
