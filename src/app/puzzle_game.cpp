// The game with -puzzle FILE: the puzzle read before the window opens, its start carried out as
// the game begins, its target drawn, every command watched until the verdict.
#include "app/app.h"
#include "common/small_file.h"
#include "draw/draw.h"
#include "game/game.h"
#include "solve/placements.h"
#include "solve/puzzle.h"
#include "solve/puzzle_rules.h"
#include "solve/target.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

int32_t puzzle_mode = 0;

namespace {

std::optional<solve::puzzle> game_puzzle;
solve::puzzle_watch watch;

// What ends the program before the window opens, on both outputs (as the keys file's problems).
int refuse_puzzle(int status, const std::string& message)
{
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    return status;
}

} // namespace

int read_puzzle_file(const char* path)
{
    std::string text;
    bool opened = false;
    const int error = read_small_file(path, solve::longest_puzzle_file, &text, &opened);
    const std::string named = std::string("Puzzle file \"") + path + "\"";
    if (error == EFBIG) {
        return refuse_puzzle(1, named + " is longer than " + std::to_string(solve::longest_puzzle_file) +
                                    " bytes, which no puzzle needs.");
    }
    if (error != 0) {
        return refuse_puzzle(1,
                             named + " cannot be " + (opened ? "read" : "opened") + ": " + std::strerror(error) + ".");
    }
    std::string problem;
    game_puzzle = solve::read_puzzle(text, &problem);
    if (!game_puzzle) {
        return refuse_puzzle(1, named + ", " + problem + ".");
    }
    // The start is carried out once to see that it is one, then the rules are put back: the
    // game carries it out again as it begins.
    problem = solve::start_puzzle_on_new_game(*game_puzzle);
    reset_game_state();
    rules_messages = 1;
    if (!problem.empty()) {
        return refuse_puzzle(1, named + ": " + problem + ".");
    }
    solve::use_puzzle_blocks(*game_puzzle);
    puzzle_mode = 1;
    std::printf("%s\n", solve::puzzle_intro(*game_puzzle).c_str());
    return -1;
}

void begin_puzzle()
{
    if (!game_puzzle) {
        return;
    }
    solve::carry_out_puzzle_start(*game_puzzle);
    if (game_puzzle->target) {
        outline_target(solve::target_letters(*game_puzzle->target).c_str());
    }
    watch.begin(*game_puzzle);
}

void watch_puzzle()
{
    if (!game_puzzle || watch.verdict().outcome != solve::puzzle_outcome::playing) {
        return;
    }
    const solve::puzzle_verdict& verdict = watch.after_command();
    if (verdict.outcome != solve::puzzle_outcome::playing) {
        std::printf("%s\n", verdict.line.c_str());
        running = 0;
    }
}

int finish_puzzle()
{
    if (!game_puzzle) {
        return 0;
    }
    if (watch.verdict().outcome == solve::puzzle_outcome::playing) {
        std::printf("%s\n", watch.end_of_game().line.c_str());
    }
    return watch.verdict().outcome == solve::puzzle_outcome::solved ? 0 : puzzle_not_solved_status;
}
