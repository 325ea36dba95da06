// fill_log: writes a long move log that keeps the playfield well filled, for the frame
// benchmark. It plays the game's own rules (morvat_rules): for every block it tries each
// turn and each column, drops the block with 'S' until it locks, and keeps the placement
// that scores best on the usual stacking features (few holes, an even surface) plus a pull
// up towards a target height. Rows are cleared whenever the stack completes them: with the
// defaults about 40 % of the cells are filled on average and the stack reaches 15 to 18 rows.
//
//   fill_log BYTES OUT_FILE [TARGET_HEIGHT [TARGET_PULL]]   (defaults 10 and 6)
//
// Every byte written is a command that takes effect (the rules record it), so replaying
// the file advances the move count by exactly one per frame. The spawn area is never
// covered, so a newly spawned block never overlaps the stack. Prints the mean number of
// filled cells, the highest stack and the rows cleared, over the whole log.
#include "game/game.h"
#include "input/input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double target_pull = 6.0;

// Carries out the commands; false as soon as one of them is not recorded (had no effect).
bool play(const std::string& commands)
{
    for (const char c : commands) {
        const int32_t before = move_count;
        carry_out_replayed_byte(static_cast<unsigned char>(c));
        if (move_count != before + 1) {
            return false;
        }
    }
    return true;
}

// Drops the block until a blocked 'S' locks it; returns the 'S' bytes, or "" on failure.
// A free move down adds exactly one to y; anything else was the lock and the next spawn.
// *landing_y is the block's row when it locked.
std::string drop(int32_t* landing_y)
{
    std::string bytes;
    for (int32_t i = 0; i <= grid_height + 2; i++) {
        const int32_t y_before = main_block.y;
        if (!play("S")) {
            return "";
        }
        bytes += 'S';
        if (main_block.y != y_before + 1) {
            *landing_y = y_before;
            return bytes;
        }
    }
    return "";
}

int32_t filled_cells()
{
    int32_t n = 0;
    for (int32_t i = 0; i < grid_width * grid_height; i++) {
        n += grid[i] != empty_color;
    }
    return n;
}

// Cells outside the playfield count as filled, except above it.
bool filled(int32_t x, int32_t y)
{
    if (y < 0) {
        return false;
    }
    return grid_cell(x, y) != 0;
}

int32_t stack_height()
{
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x < grid_width; x++) {
            if (filled(x, y)) {
                return grid_height - y;
            }
        }
    }
    return 0;
}

// Score of the stack after a lock (higher is better): the usual placement features (landing
// height, rows cleared, row and column transitions, holes, wells), plus a pull towards the
// target height while the stack is lower, so that the field stays well filled.
double placement_score(int32_t landing_y, int32_t target_height)
{
    int32_t row_transitions = 0;
    int32_t column_transitions = 0;
    int32_t holes = 0;
    int32_t wells = 0;
    int32_t filled_total = 0;
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x <= grid_width; x++) {
            row_transitions += filled(x - 1, y) != filled(x, y);
        }
    }
    for (int32_t x = 0; x < grid_width; x++) {
        bool covered = false;
        int32_t well_depth = 0;
        for (int32_t y = 0; y <= grid_height; y++) {
            const bool here = filled(x, y);
            column_transitions += filled(x, y - 1) != here;
            if (y == grid_height) {
                break;
            }
            filled_total += here;
            holes += covered && !here;
            covered = covered || here;
            if (!here && filled(x - 1, y) && filled(x + 1, y)) {
                well_depth++;
                wells += well_depth;
            } else {
                well_depth = 0;
            }
        }
    }
    const double landing_height = grid_height - landing_y - 1.5;
    const double mean_height = static_cast<double>(filled_total) / grid_width;
    const double shortfall = mean_height < target_height ? target_height - mean_height : 0.0;
    return -4.500158825082766 * landing_height + 3.4181268101392694 * lines_cleared -
           3.2178882868487753 * row_transitions - 9.348695305445199 * column_transitions -
           7.899265427351652 * holes - 3.3855972247263626 * wells - target_pull * shortfall * shortfall;
}

// The spawned block must sit on free cells, or the game reports "Block in Way".
bool spawn_is_free()
{
    for (int32_t r = 0; r < max_block_width; r++) {
        for (int32_t c = 0; c < max_block_width; c++) {
            if (main_block.cells[r * max_block_width + c] != 0 &&
                grid_cell(main_block.x + c, main_block.y + r) != 0) {
                return false;
            }
        }
    }
    return true;
}

// The commands that place the current block best, with the block placed; "" if none works.
std::string place_next_block(int32_t target_height)
{
    static const char* const turns[] = {"", "X", "XX", "Z"};
    const game_snapshot start = take_game_snapshot();
    std::string best;
    double best_score = -1e300;
    for (const char* turn : turns) {
        for (int32_t shift = -5; shift <= 5; shift++) {
            restore_game_snapshot(start);
            std::string commands = turn;
            commands.append(static_cast<size_t>(std::abs(shift)), shift < 0 ? 'A' : 'D');
            if (!play(commands)) {
                continue;
            }
            int32_t landing_y = 0;
            const std::string drops = drop(&landing_y);
            if (drops.empty() || !spawn_is_free()) {
                continue;
            }
            const double score = placement_score(landing_y, target_height);
            if (score > best_score) {
                best_score = score;
                best = commands + drops;
            }
        }
    }
    restore_game_snapshot(start);
    if (!best.empty() && !play(best)) {
        return "";
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: fill_log BYTES OUT_FILE [TARGET_HEIGHT [TARGET_PULL]]\n");
        return 2;
    }
    const long wanted = std::atol(argv[1]);
    const int32_t target_height = argc > 3 ? std::atoi(argv[3]) : 10;
    if (argc > 4) {
        target_pull = std::atof(argv[4]);
    }
    rules_messages = 0;
    spawn_block();
    std::string log;
    double filled_sum = 0;
    int32_t highest_seen = 0;
    while (static_cast<long>(log.size()) < wanted) {
        const std::string commands = place_next_block(target_height);
        if (commands.empty()) {
            std::fprintf(stderr, "fill_log: no placement left after %zu bytes\n", log.size());
            return 1;
        }
        const int32_t highest = stack_height();
        highest_seen = highest > highest_seen ? highest : highest_seen;
        filled_sum += static_cast<double>(filled_cells()) * static_cast<double>(commands.size());
        log += commands;
    }
    log.resize(static_cast<size_t>(wanted));
    FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr || std::fwrite(log.data(), 1, log.size(), out) != log.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "fill_log: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("fill_log: %zu bytes, mean filled cells %.0f of %d, highest stack %d rows, rows cleared %d\n",
                log.size(), filled_sum / static_cast<double>(log.size()), grid_width * grid_height, highest_seen,
                lines_cleared_total);
    return 0;
}
