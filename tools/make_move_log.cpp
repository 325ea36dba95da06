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

// ---------------------------------------------------------------- the placer's model

// Rows of the playfield as bit masks, column x at bit x + wall_left. Walls, the space above
// the playfield and below it are solid, as grid_cell has them.
constexpr int wall_left = 4;
constexpr uint32_t inside_mask = ((1u << grid_width) - 1) << wall_left;
constexpr int row_pad = 4;
constexpr int model_rows = grid_height + 2 * row_pad;

struct board {
    uint32_t rows[model_rows];
    uint32_t at(int y) const { return rows[y + row_pad]; }
};

board read_board()
{
    board b{};
    for (int y = -row_pad; y < grid_height + row_pad; y++) {
        uint32_t row = ~0u;
        if (y >= 0 && y < grid_height) {
            row = ~inside_mask;
            for (int x = 0; x < grid_width; x++) {
                if (grid[x + y * grid_width] != empty_color) {
                    row |= 1u << (x + wall_left);
                }
            }
        }
        b.rows[y + row_pad] = row;
    }
    return b;
}

struct shape {
    int32_t cells[block_cell_count];
    uint32_t row_bits[max_block_width]; // occupied columns of each matrix row
};

void index_rows(shape& s)
{
    for (int r = 0; r < max_block_width; r++) {
        s.row_bits[r] = 0;
        for (int c = 0; c < max_block_width; c++) {
            if (s.cells[r * max_block_width + c] != 0) {
                s.row_bits[r] |= 1u << c;
            }
        }
    }
}

// The game's clockwise quarter turn of the top-left width x width square.
shape turned_clockwise(const shape& from, int width)
{
    shape to = from;
    for (int r = 0; r < width; r++) {
        for (int c = 0; c < width; c++) {
            to.cells[r * max_block_width + c] = from.cells[(width - 1 - c) * max_block_width + r];
        }
    }
    index_rows(to);
    return to;
}

bool fits(const board& b, const shape& s, int x, int y)
{
    if (x + wall_left < 0) {
        return false;
    }
    for (int r = 0; r < max_block_width; r++) {
        if (s.row_bits[r] != 0 && ((s.row_bits[r] << (x + wall_left)) & b.at(y + r)) != 0) {
            return false;
        }
    }
    return true;
}

// Number of set bits among the playfield's columns and the right wall.
struct bit_counts {
    uint8_t of[1u << (grid_width + 1)];
    constexpr bit_counts() : of()
    {
        for (uint32_t v = 1; v < (1u << (grid_width + 1)); v++) {
            of[v] = static_cast<uint8_t>(of[v >> 1] + (v & 1));
        }
    }
};
constexpr bit_counts bit_count_table;

int cells_in(uint32_t bits) { return bit_count_table.of[(bits >> wall_left) & ((1u << (grid_width + 1)) - 1)]; }

// How good the stack is after the block has been put down at (x, y), in the manner of the
// well-known hand-tuned placers: low landing and cells cleared count for it; changes
// between filled and empty along rows and columns, covered holes and deep wells against it.
double rate_landing(board b, const shape& s, int x, int y)
{
    int top = max_block_width;
    int bottom = -1;
    for (int r = 0; r < max_block_width; r++) {
        if (s.row_bits[r] != 0) {
            b.rows[y + r + row_pad] |= s.row_bits[r] << (x + wall_left);
            top = std::min(top, r);
            bottom = r;
        }
    }
    const double landing_height = grid_height - y - (top + bottom) / 2.0;

    // Clear full rows, counting the block's own cells in them.
    uint32_t kept[grid_height]; // top row first
    int kept_count = 0;
    int cleared = 0;
    int own_cells_cleared = 0;
    for (int row = 0; row < grid_height; row++) {
        const uint32_t bits = b.at(row);
        if ((bits & inside_mask) == inside_mask) {
            cleared++;
            const int r = row - y;
            if (r >= 0 && r < max_block_width) {
                own_cells_cleared += cells_in(s.row_bits[r] << wall_left);
            }
        } else {
            kept[kept_count++] = bits;
        }
    }
    uint32_t rows[grid_height];
    const int empty_rows = grid_height - kept_count;
    for (int row = 0; row < grid_height; row++) {
        rows[row] = row < empty_rows ? ~inside_mask : kept[row - empty_rows];
    }

    const uint32_t edges = inside_mask | (inside_mask << 1); // every cell and the right wall
    int row_changes = 0;
    int column_changes = 0;
    int holes = 0;
    int wells = 0;
    uint32_t covered = 0;
    uint32_t above = ~inside_mask; // the space above the playfield counts as empty
    int well_depth[grid_width] = {};
    uint32_t previous_wells = 0;
    for (int row = 0; row < grid_height; row++) {
        const uint32_t bits = rows[row];
        row_changes += cells_in((bits ^ (bits << 1)) & edges);
        column_changes += cells_in((bits ^ above) & inside_mask);
        holes += cells_in(covered & ~bits & inside_mask);
        covered |= bits & inside_mask;
        const uint32_t well_cells = ~bits & (bits << 1) & (bits >> 1) & inside_mask;
        for (uint32_t left = well_cells; left != 0; left &= left - 1) {
            const int c = __builtin_ctz(left) - wall_left;
            well_depth[c] = (previous_wells >> (c + wall_left)) & 1 ? well_depth[c] + 1 : 1;
            wells += well_depth[c];
        }
        previous_wells = well_cells;
        above = bits;
    }
    column_changes += cells_in(~above & inside_mask); // the floor counts as filled
    return -1.0 * landing_height + 1.0 * cleared * own_cells_cleared - 1.0 * row_changes - 1.0 * column_changes -
           4.0 * holes - 1.0 * wells;
}

// The block's four orientations, as the game's clockwise turns make them.
struct orientations {
    shape turned[4];
};

orientations orientations_of_main_block()
{
    orientations o{};
    std::memcpy(o.turned[0].cells, main_block.cells, sizeof o.turned[0].cells);
    index_rows(o.turned[0]);
    for (int t = 1; t < 4; t++) {
        o.turned[t] = turned_clockwise(o.turned[t - 1], main_block.width);
    }
    return o;
}

// A search over the places the block can reach the usual way: turned and slid sideways where
// it stands, then moved straight down. Only turns that are free in place are used, so no
// kick is involved. Shortest command sequences first.
constexpr int x_span = 16; // x from -4 to 11
constexpr int y_span = 28; // y from -4 to 23
constexpr int state_count = 4 * x_span * y_span;

int state_of(int turn, int x, int y) { return (turn * y_span + (y + 4)) * x_span + (x + 4); }

struct route {
    std::string commands; // from where the block stands to its resting place, lock not included
    bool found = false;
};

route choose_route(random_source& random)
{
    const board b = read_board();
    const orientations o = orientations_of_main_block();
    static int16_t parent[state_count];
    static char step[state_count];
    static int16_t queue[state_count];
    std::memset(parent, -1, sizeof parent);
    int head = 0;
    int tail = 0;
    const int start = state_of(0, main_block.x, main_block.y);
    if (!fits(b, o.turned[0], main_block.x, main_block.y)) {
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
        const shape& s = o.turned[turn];
        if (!fits(b, s, x, y + 1)) {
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
        const move moves[] = {{'S', turn, 0, 1},  {'A', turn, -1, 0}, {'D', turn, 1, 0},
                              {'X', (turn + 1) % 4, 0, 0}, {'Z', (turn + 3) % 4, 0, 0}};
        for (const move& m : moves) {
            if (m.command != 'S' && y != main_block.y) {
                break; // below the starting row the block only goes down
            }
            const int nx = x + m.dx;
            const int ny = y + m.dy;
            if (nx < -4 || nx >= x_span - 4 || ny < -4 || ny >= y_span - 4 || !fits(b, o.turned[m.turn], nx, ny)) {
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
        const orientations o = orientations_of_main_block();
        if (fits(read_board(), o.turned[1], main_block.x, main_block.y)) {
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
