// F in the viewer: a perfect clear from the position shown, searched between frames.
#include "view/find_clear.h"
#include "game/game.h"
#include "solve/check.h"
#include "solve/search.h"
#include "studio/log_index.h"
#include "view/branch.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr auto longest_search = std::chrono::seconds(5);
constexpr auto slice_of_a_frame = std::chrono::milliseconds(8); // the frame draws in the rest
constexpr int most_blocks = 10;
constexpr size_t memo_bytes = size_t{16} << 20;

std::unique_ptr<solve::search_run> search; // the search under way, if any
branch_hooks told;                         // the viewer's hooks for it
int64_t from_position;                     // where it started
game_snapshot rules_there;                 // the rules there, for the check of the answer
std::chrono::steady_clock::time_point started;

void show_progress()
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char text[128];
    std::snprintf(text, sizeof text,
                  "Finding a perfect clear from byte %" PRId64 ": %d blocks, %" PRId64 " placements, %.1f s (F stops)",
                  from_position, search->blocks_searched(), search->placements(), seconds);
    told.show(text);
}

// The search is over: its answer opens as a branch, or what it found is said. `short_of_memory`:
// the search was cut short, as a search out of time is, because memory ran out.
void finish(bool short_of_memory = false)
{
    const solve::search_answer answer = search->answer();
    search.reset();
    const std::string from = "from byte " + std::to_string(from_position);
    if (answer.answers.empty()) {
        const std::string text = short_of_memory ? "Not enough memory to go on finding a perfect clear " + from + "."
                                 : answer.outcome == solve::search_outcome::none
                                     ? "No perfect clear within 10 blocks " + from + "."
                                     : "No perfect clear found in 5 s " + from + ".";
        told.say(text.c_str(), text);
        return;
    }
    const std::string& bytes = answer.answers.front();
    const std::string problem = solve::check_perfect_clear(rules_there, bytes, most_blocks);
    if (!problem.empty()) {
        put_the_rules_back();
        const std::string text = "The perfect clear found does not replay: " + problem;
        told.say(text.c_str(), text);
        return;
    }
    open_branch(std::string(log_bytes.begin(), log_bytes.begin() + from_position) + bytes, from_position);
    told.opened(from_position);
    const bool proved = answer.outcome == solve::search_outcome::found;
    const std::string text = "Perfect clear " + from + ": " + std::to_string(answer.blocks) + " blocks, " +
                             std::to_string(bytes.size()) + " bytes" +
                             (proved            ? " (the fewest)"
                              : short_of_memory ? " (memory ran out: fewer bytes may exist)"
                                                : " (fewer bytes may exist)") +
                             ". End, then B, saves it.";
    told.say(text.c_str(), text + " The log shown is now the first " + std::to_string(from_position) +
                               " bytes, then the answer: " + bytes);
}

// Memory ran out in the search or on the way to its branch: the best answer found so far opens
// as a search out of time opens it, and where that cannot be either the log shown stays.
void stop_for_want_of_memory()
{
    told.failed();
    const std::string text = "Not enough memory to go on finding a perfect clear from byte " +
                             std::to_string(from_position) + ": the log shown stays.";
    if (search) {
        try {
            finish(true);
            return;
        } catch (const std::bad_alloc&) {
            search.reset();
        }
    }
    put_the_rules_back();
    told.say(text.c_str(), text);
}

} // namespace

void find_perfect_clear_from(int64_t position, const branch_hooks& hooks)
{
    if (search) {
        search.reset();
        hooks.say("Stopped finding a perfect clear.", "Stopped finding a perfect clear.");
        return;
    }
    told = hooks;
    from_position = position;
    rules_there = take_game_snapshot();
    solve::search_settings settings;
    settings.max_blocks = most_blocks;
    settings.time_limit = longest_search;
    settings.memo_bytes = memo_bytes;
    started = std::chrono::steady_clock::now();
    try {
        search = std::make_unique<solve::search_run>(solve::position_of_rules(),
                                                     solve::search_goal{solve::goal_kind::perfect_clear}, settings);
    } catch (const std::bad_alloc&) {
        const std::string text =
            "Not enough memory to find a perfect clear from byte " + std::to_string(position) + ".";
        told.say(text.c_str(), text);
        told.failed();
        return;
    }
    show_progress();
}

void go_on_finding_perfect_clear()
{
    if (!search) {
        return;
    }
    try {
        if (search->run_for(slice_of_a_frame)) {
            finish();
        } else {
            show_progress();
        }
    } catch (const std::bad_alloc&) {
        stop_for_want_of_memory();
    }
}
