// make_move_log: writes the move log of a made-up game, for tests and benchmarks.
//
//   make_move_log [-longboi] [-tgirl] [-seed N] [-noise] COUNT OUT
//
// Plays a game of exactly COUNT bytes through the game's own rules and writes the bytes to
// OUT. A small placer steers it: for every block it picks the turn and the column whose
// landing rates best (low, clearing rows, few holes, wells and ragged edges), then turns the
// block where it stands, slides it over and moves it down until it locks. Now and then it wiggles the block,
// holds, puts in a marker, or turns the block there and back before dropping it, so that the
// clear it makes counts as a spin. The same seed always gives the same file.
//
// Without -noise every byte takes effect, so replaying the file records it again unchanged.
// With -noise the file also holds bytes that do nothing: blocked moves and turns, and bytes
// that are no command (lower-case letters, digits, 'I', 'P', line ends).
//
// Prints one line: "bytes N recorded N score N lines N back_to_back N".
#include "game/game.h"
#include "input/commands.h"
#include "input/input.h"
#include "common/output_file.h"
#include "placer/placer.h"
#include "solve/placements.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using placer::random_source;

// ---------------------------------------------------------------- the placer's choice

// A landing, rated by the placers' weights (placer.h).
double rate_landing(const solve::field& f, const solve::piece& at)
{
    return placer::weighted_score(placer::features_after_landing(f, at), placer::landing_weights);
}

// The places the block can reach the usual way: turned and slid sideways where it stands, then
// moved straight down (the solver's placement search, with the moves of move_set::turn_slide_drop:
// only turns that are free in place, so no kick is involved). Shortest command sequences first.
struct route {
    std::string commands; // from where the block stands to its resting place, lock not included
    bool found = false;
};

route choose_route(random_source& random)
{
    static solve::placement_generator generator;
    const solve::field f = solve::field_of_grid();
    const solve::piece start = solve::piece_of_block(main_block);
    if (!solve::fits(f, start)) {
        return {}; // spawned onto the stack: it can only lock where it stands
    }
    double best_rating = -1e30;
    const solve::placement* best = nullptr;
    for (const solve::placement& landing : generator.generate(f, start, solve::move_set::turn_slide_drop)) {
        const double rating = rate_landing(f, landing.at) + random.below(100) * 1e-4;
        if (rating > best_rating) {
            best_rating = rating;
            best = &landing;
        }
    }
    route r;
    r.found = true;
    r.commands = generator.commands_to(*best);
    r.commands.pop_back(); // the lock: the caller may turn the block there and back first
    return r;
}

// ---------------------------------------------------------------- writing the game

struct game_writer {
    std::string bytes;
    size_t limit = 0;
    bool noise = false;

    bool full() const { return bytes.size() >= limit; }

    // Carries the byte out as a replay would; keeps it if it took effect, or always with noise.
    void put(char c)
    {
        if (full()) {
            return;
        }
        const int32_t before = move_count;
        carry_out_replayed_byte(static_cast<unsigned char>(c));
        if (noise || move_count != before) {
            bytes.push_back(c);
        }
    }
    void put_n(char c, int n)
    {
        for (int i = 0; i < n; i++) {
            put(c);
        }
    }
};

// The commands the writer puts in, from the list of commands.
constexpr char down = command_character(command_down);
constexpr char hold = command_character(command_hold);
constexpr char turn_clockwise = command_character(command_turn_clockwise);
constexpr char turn_counter_clockwise = command_character(command_turn_counter_clockwise);
constexpr char loop_begin = command_character(command_loop_begin);
constexpr char loop_end = command_character(command_loop_end);
// The moves and turns that wiggle a block: up, aside and the turns (W A D X Z).
constexpr char wiggles[] = {command_character(command_up), command_character(command_left),
                            command_character(command_right), turn_clockwise, turn_counter_clockwise};

void play_one_block(game_writer& out, random_source& random)
{
    if (random.chance(15)) {
        for (uint32_t n = 1 + random.below(3); n > 0; n--) {
            out.put(wiggles[random.below(sizeof wiggles)]);
        }
    }
    if (out.noise && random.chance(40)) {
        // Bytes that are no command of the move log: other letters, digits (some of them keys'
        // characters that never enter the log), line ends, control and high bytes.
        const char junk[] = "wsadxzcI P05q\r\n\te\x7f\xff";
        for (uint32_t n = 1 + random.below(3); n > 0; n--) {
            out.put(junk[random.below(sizeof junk)]); // the array's final '\0' included
        }
    }
    if (random.chance(4)) {
        out.put(random.chance(50) ? loop_begin : loop_end);
    }
    if (random.chance(6)) {
        out.put(hold);
    }
    const route r = choose_route(random);
    for (char c : r.commands) {
        out.put(c);
    }
    // A turn there and back at the resting place makes the coming clear a spin. Only when
    // the turn is free in place: a blocked T turn would kick the block somewhere else.
    if (r.found && random.chance(35)) {
        solve::piece turned = solve::piece_of_block(main_block);
        turned.turns = static_cast<int8_t>((turned.turns + 1) % 4);
        if (solve::fits(solve::field_of_grid(), turned)) {
            out.put(turn_clockwise);
            out.put(turn_counter_clockwise);
        }
    }
    if (out.noise && random.chance(40)) {
        // Pushed against the stack, the walls or the top, these are mostly blocked.
        out.put(wiggles[random.below(sizeof wiggles)]);
    }
    out.put(down);
}

int usage(const char* problem)
{
    std::fprintf(stderr, "make_move_log: %s\nusage: make_move_log [-longboi] [-tgirl] [-seed N] [-noise] COUNT OUT\n",
                 problem);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    uint64_t seed = 1;
    bool noise = false;
    const char* count_text = nullptr;
    const char* path = nullptr;
    rules_messages = 0;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (apply_block_option(a) != block_option::none) {
            continue;
        }
        if (std::strcmp(a, "-noise") == 0) {
            noise = true;
        } else if (std::strcmp(a, "-seed") == 0 && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a[0] == '-') {
            return usage("unknown option");
        } else if (count_text == nullptr) {
            count_text = a;
        } else if (path == nullptr) {
            path = a;
        } else {
            return usage("too many arguments");
        }
    }
    if (count_text == nullptr || path == nullptr) {
        return usage("COUNT and OUT are needed");
    }
    char* end = nullptr;
    const long long count = std::strtoll(count_text, &end, 10);
    if (*end != '\0' || count < 0 || count > move_log_limit) {
        return usage("COUNT must be a number from 0 to 2147483647");
    }

    random_source random{seed * 0x9E3779B97F4A7C15ULL + 0x1234567ULL};
    game_writer out;
    out.limit = static_cast<size_t>(count);
    out.noise = noise;
    out.bytes.reserve(out.limit);
    spawn_block();
    while (!out.full()) {
        play_one_block(out, random);
    }

    std::string error;
    if (!write_whole_file(path, out.bytes.data(), out.bytes.size(), &error)) {
        std::fprintf(stderr, "make_move_log: cannot write \"%s\": %s\n", path, error.c_str());
        return 1;
    }
    std::printf("bytes %zu recorded %d score %d lines %d back_to_back %d\n", out.bytes.size(), move_count, score,
                lines_cleared_total, back_to_back);
    return 0;
}
