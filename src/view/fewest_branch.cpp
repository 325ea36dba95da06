// G in the viewer: a lock's fewest commands as a branch.
#include "view/fewest_branch.h"
#include "game/game.h"
#include "solve/placements.h"
#include "studio/last_lock_cost.h"
#include "studio/log_index.h"

#include <new>
#include <string>

namespace {

// The id is cast to char so that it is added as a letter and not as a number, as in "lock 12 (T)".
std::string lock_named(const lock_in_log& lock, const solve::lock_cost& cost)
{
    return "lock " + std::to_string(lock.number) + " (" + static_cast<char>(block_types[cost.at.type].id) + ")";
}

// The fewest way from where the block came in, the rules put back after the look.
solve::way fewest_way_of(const lock_in_log& lock, const solve::lock_cost& cost)
{
    // Moves the rules to where the block came in, since the field and the piece are read from the
    // live game. They are left there: the caller either opens a branch, which seeks again, or
    // calls put_the_rules_back.
    seek_log_position(lock.came_in);
    return solve::fewest_way(solve::field_of_grid(), solve::piece_of_block(main_block), solve::cells_of(cost.at));
}

} // namespace

void open_fewest_branch(int64_t position, const branch_hooks& hooks)
{
    const std::optional<lock_in_log> lock = last_lock_in_log(position);
    const std::optional<solve::lock_cost> cost = last_lock_cost(position);
    // Without a lock there is nothing to compare; the rules and the log stay as they are.
    if (!lock || !cost) {
        const std::string text = "No lock at or before byte " + std::to_string(position) + ": G shows a lock's fewest.";
        hooks.say(text.c_str(), text);
        return;
    }
    const std::string named = lock_named(*lock, *cost);
    if (cost->used <= cost->fewest) {
        const std::string text = "The " + named + " took the fewest commands, " + std::to_string(cost->used) + ".";
        hooks.say(text.c_str(), text);
        return;
    }
    const solve::way way = fewest_way_of(*lock, *cost);
    // fewest_way_of has moved the rules, so this way out must put them back before it says so.
    if (way.commands.empty()) {
        put_the_rules_back();
        const std::string text = "No way to lock " + named + " there was found.";
        hooks.say(text.c_str(), text);
        return;
    }
    const size_t came_in = static_cast<size_t>(lock->came_in);
    // Built in full before open_branch replaces log_bytes. With came_in 40, end 52 and 7 commands,
    // the rest of the game starts at byte 47 of the branch, 5 bytes earlier than before.
    const std::string branch = std::string(log_bytes.begin(), log_bytes.begin() + lock->came_in) + way.commands +
                               std::string(log_bytes.begin() + lock->end, log_bytes.end());
    try {
        open_branch(branch, lock->came_in);
    } catch (const std::bad_alloc&) {
        // open_branch has already given back the log and the rules, so only the telling is left.
        const std::string text = "Not enough memory to open the fewest for " + named + ": the log shown stays.";
        hooks.say(text.c_str(), text);
        hooks.failed();
        return;
    }
    hooks.opened(lock->came_in);
    const std::string text = "The fewest for " + named + ": " + std::to_string(way.commands.size()) + " commands, " +
                             std::to_string(cost->used) + " taken. End, then B, saves it.";
    hooks.say(text.c_str(), text + " The log shown is now the first " + std::to_string(came_in) +
                                " bytes, the fewest (" + way.commands + "), then the rest of the game.");
}
