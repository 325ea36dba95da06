// What the coach tells: the last lock for the window's title, the figures for the page, and the
// end of the game in one line.
#include "coach/coach_state.h"
#include "common/viewer_link.h"

namespace {

// Builds the coach's texts from coach_now, which is read here and not changed: the last kept lock,
// the totals and the costliest list. The title and the JSON show the last lock, while the JSON and
// the closing line share the costliest. The JSON's "said" comes from last_said, which
// take_coach_news fills, so the news has to be taken first for it to be current.
std::string lock_cost_text(const coached_lock& lock)
{
    return "Lock " + std::to_string(lock.number) + " (" + lock.letter() + "): " + std::to_string(lock.used) +
           " commands, fewest " + std::to_string(lock.fewest);
}

// A JSON string of the coach's own texts (no control characters in them, but made safe all the same).
std::string json_text(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // The cast below matters where char is signed: without it a byte of 0x80 or more would
        // count as negative and turn into a space.
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            quoted += ' ';
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// The positions are bytes of the move log: the block's commands start at cameIn, and "at" is just
// past its locking byte.
std::string json_lock(const coached_lock& lock)
{
    return "{\"number\":" + std::to_string(lock.number) + ",\"block\":\"" + lock.letter() +
           "\",\"used\":" + std::to_string(lock.used) + ",\"fewest\":" + std::to_string(lock.fewest) +
           ",\"extra\":" + std::to_string(lock.extra()) + ",\"cameIn\":" + std::to_string(lock.came_in) +
           ",\"at\":" + std::to_string(lock.end) + "}";
}

// The game's move log as it stands, for the links.
std::string move_log_now()
{
    std::string log(static_cast<size_t>(move_count), '\0');
    // Copied run by run: each call gives a pointer to the bytes from i on and how many lie there.
    // The loop needs runs of at least one byte to come to an end.
    for (int32_t i = 0; i < move_count;) {
        const char* chars = nullptr;
        const int32_t run = move_log_run(i, &chars);
        log.replace(static_cast<size_t>(i), static_cast<size_t>(run), chars, static_cast<size_t>(run));
        i += run;
    }
    return log;
}

std::string costliest_text()
{
    const std::vector<coached_lock> costliest = coach_costliest_locks(costliest_shown);
    if (costliest.empty()) {
        return coach_now.totals.locks > 0 ? " Every lock took the fewest." : "";
    }
    // Past longest_link_log the text gives byte positions in place of links, and the log is not
    // copied at all.
    const bool linked = static_cast<size_t>(move_count) <= longest_link_log;
    const std::string log = linked ? move_log_now() : "";
    std::string text = " The costliest:";
    for (size_t i = 0; i < costliest.size(); i++) {
        const coached_lock& lock = costliest[i];
        text += (i == 0 ? " lock " : "; lock ") + std::to_string(lock.number) + " (" + lock.letter() + "), " +
                std::to_string(lock.extra()) + " extra, ";
        text += linked ? viewer_link("view.html", log, coach_now.type_count, coach_now.first_type, lock.end)
                       : "byte " + std::to_string(lock.end);
    }
    return text + ".";
}

// "1 lock", "2 locks".
std::string counted(int64_t count, const char* thing)
{
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

} // namespace

// After a retry this falls back to the lock before, and it is empty again once no lock is kept, as
// just after a slot is loaded.
std::string coach_title_text()
{
    const coached_lock* lock = coach_last_lock();
    return lock == nullptr ? "" : lock_cost_text(*lock);
}

std::string coach_figures_json(bool game_over)
{
    const coached_lock* lock = coach_last_lock();
    const coach_totals& totals = coach_now.totals;
    std::string json = "{\"lock\":" + (lock == nullptr ? std::string("null") : json_lock(*lock));
    json += ",\"locks\":" + std::to_string(totals.locks) + ",\"commands\":" + std::to_string(totals.commands) +
            ",\"extra\":" + std::to_string(totals.extra) + ",\"atFewest\":" + std::to_string(totals.at_fewest) +
            ",\"said\":" + json_text(coach_now.last_said) + ",\"over\":" + (game_over ? "true" : "false");
    if (game_over) {
        json += ",\"costliest\":[";
        const std::vector<coached_lock> costliest = coach_costliest_locks(costliest_shown);
        for (size_t i = 0; i < costliest.size(); i++) {
            json += (i == 0 ? "" : ",") + json_lock(costliest[i]);
        }
        json += "]";
    }
    return json + "}";
}

std::string coach_summary_line()
{
    const coach_totals& totals = coach_now.totals;
    std::string line = "How the game went: " + counted(totals.locks, "lock") + ", " +
                       counted(totals.commands, "command") + ", " + std::to_string(totals.extra) + " extra";
    if (totals.locks > 0) {
        // Adding half the divisor rounds to the nearest percent: 2 of 3 locks give (200 + 1) / 3 =
        // 67, where plain division would give 66.
        const int64_t share = (totals.at_fewest * 100 + totals.locks / 2) / totals.locks;
        line += ", " + std::to_string(totals.at_fewest) + " of the " + counted(totals.locks, "lock") +
                " at the fewest (" + std::to_string(share) + "%)";
    }
    return line + "." + costliest_text();
}
