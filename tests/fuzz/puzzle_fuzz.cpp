// Fuzz target for the puzzle file: any text is read as a puzzle. What it refuses must say why, on
// which line where a line is at fault; what it accepts must write out as text that reads back
// the same puzzle, and its start, carried out on the rules, is a start or says why not. Then a
// few commands are played through the watch the game plays a puzzle with, which must count
// what the move log holds.
#include "fuzz_check.h"
#include "game/game.h"
#include "input/input.h"
#include "solve/puzzle.h"
#include "solve/puzzle_rules.h"

#include <string>

namespace {

// The parts of a puzzle that its text says.
MORVAT_FUZZ_CHECKER bool same_puzzle(const solve::puzzle& a, const solve::puzzle& b)
{
    return a.name == b.name && a.first_type == b.first_type && a.type_count == b.type_count && a.start == b.start &&
           a.goal == b.goal && a.rows == b.rows && a.max_blocks == b.max_blocks && a.hold == b.hold && a.up == b.up &&
           a.par.kind == b.par.kind && a.par.blocks == b.par.blocks && a.par.commands == b.par.commands &&
           a.target.has_value() == b.target.has_value() && (!a.target || a.target->letters == b.target->letters);
}

// A few commands of the move log after the start, watched as the game watches them.
void play_some(const solve::puzzle& p)
{
    solve::puzzle_watch watch;
    watch.begin(p);
    const int32_t start = move_count;
    for (const char command : std::string("SDAXWZCSSSSSSSSSSSSSSSSSSSSS")) {
        carry_out_replayed_byte(static_cast<unsigned char>(command));
        const solve::puzzle_verdict& verdict = watch.after_command();
        check(verdict.commands == move_count - start);
        check(verdict.blocks >= 0 && verdict.blocks <= verdict.commands);
        check((verdict.outcome == solve::puzzle_outcome::playing) == verdict.line.empty());
        if (verdict.outcome != solve::puzzle_outcome::playing) {
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const std::optional<solve::puzzle> p = solve::read_puzzle(text, &problem);
    if (!p) {
        check(!problem.empty());
        return 0;
    }
    std::string again_problem;
    const std::optional<solve::puzzle> again = solve::read_puzzle(solve::puzzle_text(*p), &again_problem);
    check(again.has_value() && same_puzzle(*p, *again));
    if (solve::start_puzzle_on_new_game(*p).empty()) {
        play_some(*p);
    }
    return 0;
}
