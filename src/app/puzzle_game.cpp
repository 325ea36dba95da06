// The game with -puzzle FILE: the puzzle read before the window opens, its start carried out as
// the game begins, its target drawn, every command watched until the verdict.
#include "app/app.h"
#include "common/json_text.h"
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

namespace {

// Set by read_puzzle_file and empty in a game without -puzzle, which is why the functions that use
// it test it first and return early.
std::optional<solve::puzzle> game_puzzle;
solve::puzzle_watch watch;

// What ends the program before the window opens, on both outputs (as the keys file's problems).
int refuse_puzzle(int status, const std::string& message)
{
    std::printf("%s\n", message.c_str());
    // Flushed before stderr is written, so that the two copies keep their order when both outputs
    // go to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    return status;
}

} // namespace

// Returns -1 when the program may go on, as parse_command_line hands this status to start_program,
// which stops on 0 or more; each refusal here returns 1.
int read_puzzle_file(const char* path)
{
    std::string text;
    bool opened = false;
    const int error = read_small_file(path, solve::longest_puzzle_file, &text, &opened);
    const std::string named = std::string("Puzzle file \"") + path + "\"";
    // Tested before the general error, so that the message can name the limit in bytes instead of
    // the system's wording.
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
    // The reset comes before the problem is looked at, so the trial leaves nothing behind whether
    // the start was accepted or refused.
    reset_game_state();
    rules_messages = 1;
    if (!problem.empty()) {
        return refuse_puzzle(1, named + ": " + problem + ".");
    }
    // Has to follow the reset, so that the reset cannot undo the puzzle's choice of blocks.
    solve::use_puzzle_blocks(*game_puzzle);
    std::printf("%s\n", solve::puzzle_intro(*game_puzzle).c_str());
    return -1;
}

// Runs from set_up_game_loop once the playfield is emptied and the first block spawned; carried
// out earlier, the start would be wiped with the grid.
void begin_puzzle()
{
    if (!game_puzzle) {
        return;
    }
    solve::carry_out_puzzle_start(*game_puzzle);
    if (game_puzzle->target) {
        outline_target(solve::target_letters(*game_puzzle->target).c_str());
    }
    // Begun only after the start is carried out, so the watch sets out from the position the
    // player is given.
    watch.begin(*game_puzzle);
}

void watch_puzzle()
{
    // Clearing running does not stop the frame at once: events still waiting in it are handled and
    // come here again. Returning once there is a verdict keeps its line from being printed twice.
    if (!game_puzzle || watch.verdict().outcome != solve::puzzle_outcome::playing) {
        return;
    }
    const solve::puzzle_verdict& verdict = watch.after_command();
    if (verdict.outcome != solve::puzzle_outcome::playing) {
        std::printf("%s\n", verdict.line.c_str());
        running = 0;
    }
}

// Gives the exit status for the puzzle: 0 when solved or when there is no puzzle,
// puzzle_not_solved_status otherwise. shut_down lets a move log that could not be saved outrank
// it.
int finish_puzzle()
{
    if (!game_puzzle) {
        return 0;
    }
    // A game left before a verdict gets its closing line here; one decided earlier already had its
    // line printed by watch_puzzle.
    if (watch.verdict().outcome == solve::puzzle_outcome::playing) {
        std::printf("%s\n", watch.end_of_game().line.c_str());
    }
    // The verdict is asked for anew, since end_of_game may have been called just above.
    return watch.verdict().outcome == solve::puzzle_outcome::solved ? 0 : puzzle_not_solved_status;
}

namespace {

const char* par_kind_name(solve::par_kind kind)
{
    switch (kind) {
    case solve::par_kind::unknown:
        return "none";
    case solve::par_kind::proven:
        return "proven";
    case solve::par_kind::best_known:
        return "best";
    }
    return ""; // every kind returned above
}

const char* outcome_name(solve::puzzle_outcome outcome)
{
    switch (outcome) {
    case solve::puzzle_outcome::playing:
        return "playing";
    case solve::puzzle_outcome::solved:
        return "solved";
    case solve::puzzle_outcome::not_solved:
        return "not solved";
    }
    return ""; // every outcome returned above
}

} // namespace

// Returns an empty string, not an empty object, without a puzzle, so a caller must test for that
// before parsing.
std::string puzzle_state_json()
{
    if (!game_puzzle) {
        return "";
    }
    const solve::puzzle_par& par = game_puzzle->par;
    const solve::puzzle_verdict& verdict = watch.verdict();
    std::string json = "{\"intro\":";
    // The intro, the name and the verdict's line are free text and go through add_json_string; the
    // other values are numbers or fixed names, joined as they are.
    add_json_string(&json, solve::puzzle_intro(*game_puzzle));
    json += ",\"name\":";
    add_json_string(&json, game_puzzle->name);
    json += ",\"blocks\":\"" +
            std::string(solve::puzzle_blocks_name(game_puzzle->first_type, game_puzzle->type_count)) + "\"";
    json += ",\"startLength\":" + std::to_string(game_puzzle->start.size());
    json += ",\"par\":{\"kind\":\"" + std::string(par_kind_name(par.kind)) +
            "\",\"blocks\":" + std::to_string(par.blocks) + ",\"commands\":" + std::to_string(par.commands) + "}";
    json += ",\"verdict\":{\"outcome\":\"" + std::string(outcome_name(verdict.outcome)) + "\",\"line\":";
    add_json_string(&json, verdict.line);
    json +=
        ",\"blocks\":" + std::to_string(verdict.blocks) + ",\"commands\":" + std::to_string(verdict.commands) + "}}";
    return json;
}

// The watch is replaced along with the puzzle, so that no verdict of an earlier game is left to
// silence watch_puzzle in the next.
void reset_puzzle_state()
{
    game_puzzle.reset();
    watch = solve::puzzle_watch{};
}
