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
#include "input/input.h"
#include "placer/placer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// ---------------------------------------------------------------- seeded choices

struct random_source {
    uint64_t state;
    uint32_t next()
    {
        // xorshift64*
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<uint32_t>((state * 2685821657736338717ULL) >> 32);
    }
    bool chance(uint32_t percent) { return next() % 100 < percent; }
    uint32_t below(uint32_t n) { return next() % n; }
};

// ---------------------------------------------------------------- the placer's choice

// How good the stack is after the block has been put down at (x, y), in the manner of the
// well-known hand-tuned placers: low landing and cells cleared count for it; changes
// between filled and empty along rows and columns, covered holes and deep wells against it.
// Cleared rows count only through the block's own cells that go with them.
constexpr placer::feature_weights landing_weights = {
    .landing_height = -1.0,
    .rows_cleared = 0.0,
    .eroded_cells = 1.0,
    .row_transitions = -1.0,
    .column_transitions = -1.0,
    .holes = -4.0,
    .wells = -1.0,
};

double rate_landing(const placer::board& b, const placer::shape& s, int x, int y)
{
    return placer::weighted_score(placer::features_after_landing(b, s, x, y), landing_weights);
}

// A search over the places the block can reach the usual way: turned and slid sideways where
// it stands, then moved straight down. Only turns that are free in place are used, so no
// kick is involved. Shortest command sequences first.
constexpr int x_span = 16; // x from -4 to 11
constexpr int y_span = 28; // y from -4 to 23
constexpr int state_count = 4 * x_span * y_span;

int state_of(int turn, int x, int y)
{
    return (turn * y_span + (y + 4)) * x_span + (x + 4);
}

struct route {
    std::string commands; // from where the block stands to its resting place, lock not included
    bool found = false;
};

route choose_route(random_source& random)
{
    const placer::board b = placer::read_board();
    const placer::orientations o = placer::orientations_of(main_block);
    static int16_t parent[state_count];
    static char step[state_count];
    static int16_t queue[state_count];
    std::memset(parent, -1, sizeof parent);
    int head = 0;
    int tail = 0;
    const int start = state_of(0, main_block.x, main_block.y);
    if (!placer::fits(b, o.turned[0], main_block.x, main_block.y)) {
        return {}; // spawned onto the stack: it can only lock where it stands
    }
    parent[start] = static_cast<int16_t>(start);
    queue[tail++] = static_cast<int16_t>(start);
    double best_rating = -1e30;
    int best = -1;
    while (head < tail) {
        const int here = queue[head++];
        const int turn = here / (x_span * y_span);
        const int y = (here / x_span) % y_span - 4;
        const int x = here % x_span - 4;
        const placer::shape& s = o.turned[turn];
        if (!placer::fits(b, s, x, y + 1)) {
            const double rating = rate_landing(b, s, x, y) + random.below(100) * 1e-4;
            if (rating > best_rating) {
                best_rating = rating;
                best = here;
            }
        }
        struct move {
            char command;
            int turn, dx, dy;
        };
        const move moves[] = {{'S', turn, 0, 1},
                              {'A', turn, -1, 0},
                              {'D', turn, 1, 0},
                              {'X', (turn + 1) % 4, 0, 0},
                              {'Z', (turn + 3) % 4, 0, 0}};
        for (const move& m : moves) {
            if (m.command != 'S' && y != main_block.y) {
                break; // below the starting row the block only goes down
            }
            const int nx = x + m.dx;
            const int ny = y + m.dy;
            if (nx < -4 || nx >= x_span - 4 || ny < -4 || ny >= y_span - 4 ||
                !placer::fits(b, o.turned[m.turn], nx, ny)) {
                continue;
            }
            const int next = state_of(m.turn, nx, ny);
            if (parent[next] < 0) {
                parent[next] = static_cast<int16_t>(here);
                step[next] = m.command;
                queue[tail++] = static_cast<int16_t>(next);
            }
        }
    }
    route r;
    r.found = true;
    for (int at = best; at != start; at = parent[at]) {
        r.commands.push_back(step[at]);
    }
    std::reverse(r.commands.begin(), r.commands.end());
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

void play_one_block(game_writer& out, random_source& random)
{
    if (random.chance(15)) {
        const char wiggles[] = "WADXZ";
        for (uint32_t n = 1 + random.below(3); n > 0; n--) {
            out.put(wiggles[random.below(5)]);
        }
    }
    if (out.noise && random.chance(40)) {
        // Bytes that are no command: other letters, digits, line ends, control and high bytes.
        const char junk[] = "wsadxzcI P05q\r\n\te\x7f\xff";
        for (uint32_t n = 1 + random.below(3); n > 0; n--) {
            out.put(junk[random.below(sizeof junk)]); // the array's final '\0' included
        }
    }
    if (random.chance(4)) {
        out.put(random.chance(50) ? '[' : ']');
    }
    if (random.chance(6)) {
        out.put('C');
    }
    const route r = choose_route(random);
    for (char c : r.commands) {
        out.put(c);
    }
    // A turn there and back at the resting place makes the coming clear a spin. Only when
    // the turn is free in place: a blocked T turn would kick the block somewhere else.
    if (r.found && random.chance(35)) {
        const placer::orientations o = placer::orientations_of(main_block);
        if (placer::fits(placer::read_board(), o.turned[1], main_block.x, main_block.y)) {
            out.put('X');
            out.put('Z');
        }
    }
    if (out.noise && random.chance(40)) {
        // Pushed against the stack, the walls or the top, these are mostly blocked.
        out.put("WADXZ"[random.below(5)]);
    }
    out.put('S');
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

    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "make_move_log: cannot create \"%s\": %s\n", path, std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(out.bytes.data(), 1, out.bytes.size(), file) == out.bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "make_move_log: cannot write \"%s\"\n", path);
        return 1;
    }
    std::printf("bytes %zu recorded %d score %d lines %d back_to_back %d\n", out.bytes.size(), move_count, score,
                lines_cleared_total, back_to_back);
    return 0;
}
