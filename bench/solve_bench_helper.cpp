// The solver's benchmark helper (bench/solve_bench.sh):
//   solve_bench_helper placements SECONDS   placements generated per second on random stacks
//   solve_bench_helper stacks COUNT BLOCKS DIR   writes COUNT targets of BLOCKS random blocks
//   solve_bench_helper bounds   the search's lower bound of the bytes at the start of a game
// The stacks are made from the start of a game of the default cycle, each block held or not,
// then put anywhere that clears no row, as the build tests make theirs.
#include "game/game.h"
#include "input/input.h"
#include "solve/bounds.h"
#include "solve/placements.h"
#include "solve/prunes.h"
#include "solve/search.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

double cpu_seconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void start_game()
{
    reset_game_state();
    rules_messages = 0;
    spawn_block();
}

// A stack of up to 8 rows with holes, and a block of a random type at its spawn place.
solve::field random_stack(std::mt19937& random)
{
    solve::field f;
    const int height = static_cast<int>(random() % 9);
    for (int y = grid_height - height; y < grid_height; y++) {
        f.rows[y] = static_cast<solve::row_bits>(random() & solve::full_row & ~(1u << (random() % grid_width)));
    }
    return f;
}

int bench_placements(double seconds)
{
    std::mt19937 random(1);
    solve::placement_generator generator;
    long long searches = 0, placements = 0;
    const double start = cpu_seconds();
    double spent = 0;
    while (spent < seconds) {
        for (int i = 0; i < 1000; i++) {
            const solve::field f = random_stack(random);
            placements += static_cast<long long>(
                generator.generate(f, solve::spawned_piece(static_cast<int>(random() % block_type_total))).size());
            searches++;
        }
        spent = cpu_seconds() - start;
    }
    std::printf(
        "%lld searches, %lld placements, %lld positions in %.2f s CPU: %.0f placements/s, %.0f searches/s, "
        "%.1f us a search\n",
        searches, placements, static_cast<long long>(generator.positions_visited()), spent,
        static_cast<double>(placements) / spent, static_cast<double>(searches) / spent,
        spent * 1e6 / static_cast<double>(searches));
    return 0;
}

int write_stacks(int count, int blocks, const char* dir)
{
    std::mt19937 random(10);
    solve::placement_generator generator;
    for (int n = 0; n < count; n++) {
        start_game();
        for (int i = 0; i < blocks; i++) {
            if (random() % 3 == 0) {
                carry_out_replayed_byte('C');
            }
            const solve::field f = solve::field_of_grid();
            std::vector<solve::placement> quiet;
            for (const solve::placement& p : generator.generate(f, solve::piece_of_block(main_block))) {
                solve::field after = f;
                bool compacting = false;
                if (solve::lock_cells(&after, p.locked, &compacting) == 0) {
                    quiet.push_back(p);
                }
            }
            const solve::placement chosen = quiet[random() % quiet.size()];
            generator.generate(f, solve::piece_of_block(main_block));
            for (const char c : generator.commands_to(chosen)) {
                carry_out_replayed_byte(static_cast<unsigned char>(c));
            }
        }
        const std::string path = std::string(dir) + "/stack-" + std::to_string(n) + ".txt";
        FILE* file = std::fopen(path.c_str(), "w");
        if (file == nullptr || std::fputs(solve::picture_of_playfield().c_str(), file) < 0 || std::fclose(file) != 0) {
            std::fprintf(stderr, "solve_bench_helper: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

// The bound the search starts from, for a perfect clear of 10 blocks (4 rows) from an empty
// playfield, for each block option: how far it is below the fewest bytes tells how much the
// search must rule out.
int print_bounds()
{
    struct game {
        const char* name;
        int32_t first_type, type_count;
    };
    const game games[] = {{"default", 0, block_type_total}, {"-longboi", 0, 1}, {"-tgirl", 1, 1}};
    const solve::goal_facts clear = solve::facts_of({solve::goal_kind::perfect_clear});
    for (const game& g : games) {
        const solve::position start = solve::start_of_game(g.first_type, g.type_count);
        const int blocks = 10;
        const int lowest_top = solve::lowest_top_row(clear, start, blocks);
        std::printf("%s: %d bytes\n", g.name, solve::bounds_of(clear, start, blocks, lowest_top, true).all);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "placements") == 0) {
        return bench_placements(std::atof(argv[2]));
    }
    if (argc == 5 && std::strcmp(argv[1], "stacks") == 0) {
        return write_stacks(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    }
    if (argc == 2 && std::strcmp(argv[1], "bounds") == 0) {
        return print_bounds();
    }
    std::fprintf(stderr, "usage: solve_bench_helper placements SECONDS | stacks COUNT BLOCKS DIR | bounds\n");
    return 2;
}
