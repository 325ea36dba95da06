// make_daily: makes the daily list of puzzles, each with a par the solver proved.
//
//   make_daily [-count N] [-seed S] [-budget PLACEMENTS] [-first-day YYYY-MM-DD] LIST ANSWERS
//
// Each candidate starts from a position of a game played by the placer (a few blocks, now and
// then a block left in the middle of its moves) with one of the block options, and gets a goal
// of one kind (a perfect clear, rows to clear, or a stack to build, made by the placer playing on
// without clearing a row) and now and then no hold or no moving up. The solver then searches its
// par on one thread within a budget of placements, the same on any machine at any load; only a
// candidate whose par it proves with two blocks or more is kept, after its answer is carried out
// by the rules as the game watches a puzzle. The puzzles kept take turns by goal, so that days
// in a row differ.
//
// LIST is the daily list the site ships (docs/puzzles.md); ANSWERS has, a line a puzzle in the
// list's order, the commands of the answer that proves its par, for the list's check. The same
// seed always gives the same files. Prints the candidates tried and kept, and the time taken.
#include "common/output_file.h"
#include "game/game.h"
#include "input/input.h"
#include "placer/placer.h"
#include "solve/check.h"
#include "solve/placements.h"
#include "solve/puzzle.h"
#include "solve/puzzle_rules.h"
#include "solve/search.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <string>

namespace {

using placer::random_source;

// ---------------------------------------------------------------- the placer's games

// Plays one block where the placer likes it best (its landing weights, and a little noise that
// makes every game its own); false when no try worked. With `quiet` a
// placement that clears a row is never chosen.
bool place_one_block(random_source& random, bool quiet, std::string* log)
{
    if (random.chance(8)) {
        *log += command_character(command_hold);
        carry_out_replayed_byte(static_cast<unsigned char>(log->back()));
    }
    const uint32_t noise = 1 + random.below(8);
    const std::string commands = placer::place_best_turn_and_shift([&](int32_t landing_y) -> std::optional<double> {
        if (quiet && lines_cleared > 0) {
            return std::nullopt;
        }
        placer::stack_features features = placer::features_of_playfield();
        features.landing_height = grid_height - landing_y;
        features.rows_cleared = lines_cleared;
        return placer::weighted_score(features, placer::landing_weights) + random.below(1000) * 1e-3 * noise;
    });
    *log += commands;
    return !commands.empty();
}

// A few moves of the block in play, none of them a lock: the puzzle starts mid-block.
void move_some(random_source& random, std::string* log)
{
    constexpr char moves[] = {command_character(command_down), command_character(command_down),
                              command_character(command_left), command_character(command_right),
                              command_character(command_turn_clockwise)};
    for (uint32_t n = 2 + random.below(8); n > 0; n--) {
        const char move = moves[random.below(sizeof moves)];
        const int32_t locks = blocks_locked, count = move_count;
        const game_snapshot before = take_game_snapshot();
        carry_out_replayed_byte(static_cast<unsigned char>(move));
        if (blocks_locked != locks) {
            restore_game_snapshot(before); // that move down would lock: not this one
        } else if (move_count != count) {
            *log += move;
        }
    }
}

// ---------------------------------------------------------------- candidates

enum class family { perfect_clear, rows, build, count };

const char* family_name(family f)
{
    switch (f) {
    case family::perfect_clear:
        return "perfect clears";
    case family::rows:
        return "rows to clear";
    case family::build:
        return "stacks to build";
    case family::count:
        break;
    }
    return "";
}

// The stack on the rules as a target: with its letters, with # for every cell, or with its
// letters and some empty cells beside them as + (filled or empty).
std::string target_of_rules(random_source& random)
{
    std::string text = solve::picture_of_playfield();
    const uint32_t kind = random.below(3);
    for (size_t i = 0; i < text.size(); i++) {
        if (kind == 1 && text[i] != '.' && text[i] != '\n') {
            text[i] = '#';
        }
        if (kind == 2 && text[i] == '.' && i + 1 < text.size() && text[i + 1] != '.' && text[i + 1] != '\n' &&
            random.chance(30)) {
            text[i] = '+';
        }
    }
    return text;
}

struct candidate {
    solve::puzzle puzzle;
    game_snapshot at_start{}; // the rules at the end of its start
    int search_blocks = 8;    // the most blocks searched
};

// A candidate of the family from the seeded choices, or nullopt when the placer's game would not
// give one (a block that found no place).
std::optional<candidate> make_candidate(random_source& random, family kind)
{
    candidate c;
    solve::puzzle& p = c.puzzle;
    const uint32_t blocks = random.below(4);
    p.first_type = blocks == 3 ? 1 : 0;
    p.type_count = blocks >= 2 ? 1 : block_type_total;
    solve::start_new_game(p.first_type, p.type_count);
    for (uint32_t n = 1 + random.below(kind == family::build ? 6 : 9); n > 0; n--) {
        if (!place_one_block(random, false, &p.start)) {
            return std::nullopt;
        }
    }
    if (random.chance(12)) {
        move_some(random, &p.start);
    }
    c.at_start = take_game_snapshot();
    switch (kind) {
    case family::perfect_clear:
        p.goal = solve::goal_kind::perfect_clear;
        break;
    case family::rows:
        p.goal = solve::goal_kind::clear_rows;
        p.rows = 1 + static_cast<int>(random.below(random.chance(70) ? 2 : 4));
        c.search_blocks = 6;
        break;
    case family::build: {
        p.goal = solve::goal_kind::build;
        std::string more;
        for (uint32_t n = 2 + random.below(3); n > 0; n--) {
            if (!place_one_block(random, true, &more)) {
                return std::nullopt;
            }
        }
        std::string problem;
        p.target = solve::read_target(target_of_rules(random), &problem);
        if (!p.target || p.target->cells.empty()) {
            return std::nullopt;
        }
        c.search_blocks = 6;
        break;
    }
    case family::count:
        return std::nullopt;
    }
    restore_game_snapshot(c.at_start);
    p.hold = !random.chance(20);
    p.up = !random.chance(20);
    return c;
}

// The candidate's par searched within the budget; true when it is proven, with two blocks or
// more, and its answer solves the puzzle as the game watches it.
bool prove_par(candidate* c, int64_t budget, std::string* answer)
{
    solve::puzzle& p = c->puzzle;
    restore_game_snapshot(c->at_start);
    if (p.target && solve::difference_from_target(*p.target).empty()) {
        return false; // standing already
    }
    solve::search_settings settings;
    settings.max_blocks = c->search_blocks;
    settings.threads = 1;
    settings.placement_limit = budget;
    settings.memo_bytes = size_t{16} << 20;
    solve::apply_puzzle_limits(p, &settings);
    const solve::search_answer found =
        solve::find_answer(solve::position_of_rules(), solve::puzzle_search_goal(p), settings);
    if (found.outcome != solve::search_outcome::found || found.blocks < 2) {
        return false;
    }
    *answer = found.answers.front();
    p.par = {solve::par_kind::proven, found.blocks, static_cast<int>(answer->size())};
    return solve::check_puzzle_answer(p, c->at_start, *answer, found.blocks).empty();
}

// ---------------------------------------------------------------- the command line

struct options {
    int count = 372; // a year and a week
    uint64_t seed = 1;
    int64_t budget = 300000;
    std::string first_day = "2027-01-01";
    const char* list = nullptr;
    const char* answers = nullptr;
};

int usage(const char* problem)
{
    std::fprintf(stderr,
                 "make_daily: %s\nusage: make_daily [-count N] [-seed S] [-budget PLACEMENTS] "
                 "[-first-day YYYY-MM-DD] LIST ANSWERS\n",
                 problem);
    return 2;
}

bool read_options(int argc, char** argv, options* o)
{
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool valued = i + 1 < argc;
        if (a == "-count" && valued) {
            o->count = std::atoi(argv[++i]);
        } else if (a == "-seed" && valued) {
            o->seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "-budget" && valued) {
            o->budget = std::strtoll(argv[++i], nullptr, 10);
        } else if (a == "-first-day" && valued) {
            o->first_day = argv[++i];
        } else if (a[0] != '-' && o->list == nullptr) {
            o->list = argv[i];
        } else if (a[0] != '-' && o->answers == nullptr) {
            o->answers = argv[i];
        } else {
            return false;
        }
    }
    return o->list != nullptr && o->answers != nullptr && o->count > 0 && o->budget > 0;
}

struct kept_puzzle {
    solve::puzzle puzzle;
    std::string answer;
};

} // namespace

int main(int argc, char** argv)
{
    options o;
    if (!read_options(argc, argv, &o)) {
        return usage("LIST and ANSWERS are needed; -count and -budget above 0");
    }
    const auto started = std::chrono::steady_clock::now();
    rules_messages = 0;
    random_source random{o.seed * 0x9E3779B97F4A7C15ULL + 0x5EED};
    constexpr size_t families = static_cast<size_t>(family::count);
    std::array<std::deque<kept_puzzle>, families> kept;
    std::array<int, families> tried{}, proved{};
    std::set<std::string> seen;
    const size_t each = static_cast<size_t>(o.count + 2) / 3;
    for (size_t f = 0; f < families; f++) {
        while (kept[f].size() < each) {
            const family kind = static_cast<family>(f);
            std::optional<candidate> c = make_candidate(random, kind);
            if (!c) {
                continue;
            }
            tried[f]++;
            std::string answer;
            if (!prove_par(&*c, o.budget, &answer)) {
                continue;
            }
            // Some room above the par's blocks, or none: a limit the player plays against.
            c->puzzle.max_blocks =
                std::min(solve::most_puzzle_blocks, c->puzzle.par.blocks + static_cast<int>(random.below(3)));
            const std::string key = solve::puzzle_text(c->puzzle);
            if (!seen.insert(key).second) {
                continue;
            }
            proved[f]++;
            kept[f].push_back({c->puzzle, answer});
        }
    }
    std::string list = "morvat-quob daily 1\nfirst-day: " + o.first_day + "\n";
    std::string answers;
    for (int day = 0; day < o.count; day++) {
        std::deque<kept_puzzle>& from = kept[static_cast<size_t>(day) % families];
        from.front().puzzle.name = "Daily " + std::to_string(day + 1);
        list += "\n" + solve::puzzle_text(from.front().puzzle);
        answers += from.front().answer + "\n";
        from.pop_front();
    }
    std::string error;
    if (!write_whole_file(o.list, list.data(), list.size(), &error) ||
        !write_whole_file(o.answers, answers.data(), answers.size(), &error)) {
        std::fprintf(stderr, "make_daily: %s\n", error.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (size_t f = 0; f < families; f++) {
        std::printf("%s: %d candidates, %d proved\n", family_name(static_cast<family>(f)), tried[f], proved[f]);
    }
    std::printf("%d puzzles, a budget of %lld placements each, %.1f s\n", o.count, static_cast<long long>(o.budget),
                seconds);
    return 0;
}
