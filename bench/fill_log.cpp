// fill_log: writes a long move log that keeps the playfield well filled, for the frame
// benchmark. It plays the game's own rules (morvat_core, through the placer it shares with
// make_move_log): for every block it tries each turn and each column, drops the block with
// 'S' until it locks, and keeps the placement that scores best on the usual stacking
// features (few holes, an even surface) plus a pull up towards a target height. Rows are
// cleared whenever the stack completes them: with the defaults about 40 % of the cells are
// filled on average and the stack reaches 15 to 18 rows.
//
//   fill_log BYTES OUT_FILE [TARGET_HEIGHT [TARGET_PULL]]   (defaults 10 and 6)
//
// Every byte written is a command that takes effect (the rules record it), so replaying
// the file advances the move count by exactly one per frame. The spawn area is never
// covered, so a newly spawned block never overlaps the stack. Prints the mean number of
// filled cells, the highest stack and the rows cleared, over the whole log.
#include "game/game.h"
#include "placer/placer.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

double target_pull = 6.0;

int32_t filled_cells()
{
    int32_t n = 0;
    for (int32_t i = 0; i < grid_width * grid_height; i++) {
        n += grid[i] != empty_color;
    }
    return n;
}

int32_t stack_height()
{
    for (int32_t y = 0; y < grid_height; y++) {
        for (int32_t x = 0; x < grid_width; x++) {
            if (grid_cell(x, y) != 0) {
                return grid_height - y;
            }
        }
    }
    return 0;
}

// The usual placement features, tuned for a low, even stack. The landing height is taken at
// the middle of the block's 4 x 4 matrix, whatever its shape.
constexpr placer::feature_weights stacking_weights = {
    .landing_height = -4.500158825082766,
    .rows_cleared = 3.4181268101392694,
    .eroded_cells = 0.0,
    .row_transitions = -3.2178882868487753,
    .column_transitions = -9.348695305445199,
    .holes = -7.899265427351652,
    .wells = -3.3855972247263626,
};

// Score of the stack after a lock (higher is better): the placement features, plus a pull
// towards the target height while the stack is lower, so that the field stays well filled.
double placement_score(int32_t landing_y, int32_t target_height)
{
    placer::stack_features features = placer::features_of_playfield();
    features.landing_height = placer::landing_height(landing_y, 0, max_block_width - 1);
    features.rows_cleared = lines_cleared;
    const double mean_height = static_cast<double>(filled_cells()) / grid_width;
    const double shortfall = mean_height < target_height ? target_height - mean_height : 0.0;
    return placer::weighted_score(features, stacking_weights) - target_pull * shortfall * shortfall;
}

// The commands that place the current block best, with the block placed; "" if none works.
// The next block must spawn on free cells, or the game reports "Block in Way".
std::string place_next_block(int32_t target_height)
{
    return placer::place_best_turn_and_shift([target_height](int32_t landing_y) -> std::optional<double> {
        if (block_position_blocked() != 0) {
            return std::nullopt;
        }
        return placement_score(landing_y, target_height);
    });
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
