// The coach: practice that teaches. It follows the game command by command and says what every
// lock cost (the commands the block took, and the fewest that lock it where it locked, counted
// by the very code of morvat-replay -pieces, solve/lock_costs.h), takes a block back to where
// it came into play (retry), puts back at once a block that took too many (strict practice),
// shows the fewest commands as a ghost of the block, and tells how the game went.
//
// Headless: it reads and sets the rules' state around the commands the shell carries out, and
// says what happened as text and figures that the shell shows (stdout, the window's title, the
// page). Without the coach (the game as it always was) every call returns at once, and nothing
// is said or drawn.
#pragma once

#include "game/game.h"
#include "solve/placements.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------- the setting

enum class coach_mode : int32_t {
    off,    // no coach: the game as it always was
    on,     // -coach: the cost of every lock, retry and the fewest on their keys
    strict, // -coach=strict[:N]: besides, a block that took more than N extra commands is put back
};

struct coach_setting {
    coach_mode mode = coach_mode::off;
    int32_t allowed_extra = 0; // strict: the extra commands a block may take and stay
};

extern coach_setting coach_chosen; // from the command line (and in a page, its setting)

// A page's setting of strict practice, changed while the game runs: on with `allowed` extra
// commands a block, or off (the coach stays on). Nothing while the coach is off.
void set_strict_practice(bool strict, int32_t allowed);

inline bool coach_is_on()
{
    return coach_chosen.mode != coach_mode::off;
}

// The command line's "-coach", "-coach=strict" and "-coach=strict:N" (N a whole number from 0 to
// 2147483647). `argument` that is none of them and does not start with "-coach=" is not_coach;
// one that starts so and is none of them is refused, with *problem the line to say.
enum class coach_option { not_coach, read, refused };
coach_option read_coach_option(const char* argument, coach_setting* setting, std::string* problem);

// ---------------------------------------------------------------- following the game

enum class command_source {
    key,    // a key or button of the player
    replay, // a byte of imovelog.txt (or a page's link): strict practice leaves those alone
};

// The game's first block has come into play (the game loop's set-up), after a puzzle's start if
// there is one: the coach starts afresh, and a retry goes back no further than here.
void start_coaching();
// Around each command the shell carries out: a key's (its command of the list, or -1 for a key
// given none) or a replayed byte's (command_of_byte).
void coach_before_command();
void coach_after_command(int32_t command, command_source source);
int32_t command_of_byte(unsigned char byte); // the logged command whose byte it is, or -1

// ---------------------------------------------------------------- the coach's commands

// retry-block: back to where the block locked last came into play, as a slot saved then and
// loaded now would put the game (stack, counters, hold, the cycle, the move log cut back to
// that byte), and besides the values a slot does not hold, so that the move log replays to
// exactly the game shown; the ten slots and the slot selected stay as they are. Each press
// goes one lock further back; with no lock to go back over it says so and changes nothing.
void coach_retry_block();
// show-fewest: the fewest commands of the block locked last, shown as a ghost of the block
// over the playfield as it was when the block came in (coach_show_frame); nothing enters the
// log. With no lock, or a lock at the fewest already, it says so.
void coach_show_fewest();

// ---------------------------------------------------------------- what the coach says

// A lock as the coach keeps it.
struct coached_lock {
    int32_t number = 0;  // counted from 1 in the game as it stands
    int32_t came_in = 0; // move_count when the block came into play
    int32_t end = 0;     // move_count just after its lock: the viewer's position at the lock
    int32_t used = 0;    // the commands that moved or turned it, the locking S included
    int32_t fewest = 0;  // the fewest that lock it there from where it came in
    solve::piece at;     // where it stood when it locked

    int32_t extra() const { return used > fewest && fewest >= 0 ? used - fewest : 0; }
    char letter() const { return static_cast<char>(block_types[at.type].id); }
};

// The game as it stands: its locks and their commands (those retried are no longer in it).
struct coach_totals {
    int64_t locks = 0;
    int64_t commands = 0;  // the commands the locks used
    int64_t extra = 0;     // the commands beyond the fewest
    int64_t at_fewest = 0; // locks that took the fewest
};

coach_totals coach_game_totals();
// The lock made last in the game as it stands, or nullptr before the first.
const coached_lock* coach_last_lock();
// The costliest locks of the game as it stands (the most extra commands, the earlier first on a
// tie), at most `count`, none that took the fewest.
std::vector<coached_lock> coach_costliest_locks(int32_t count);

// What the coach said since the last call, a line each ("Lock 3 (T): 7 commands, fewest 4."),
// and whether its figures changed; the shell prints the lines and shows the figures.
struct coach_news {
    std::vector<std::string> lines;
    bool figures_changed = false;
    bool went_back = false; // a retry, or strict practice, put a block back
    bool refused = false;   // a coach's command had nothing to do
};
coach_news take_coach_news();

// "Lock 3 (T): 7 commands, fewest 4." for the window's title; "" before the first lock.
std::string coach_title_text();
// The figures as the page shows them, one JSON object: the last lock (block, used, fewest,
// extra, number), the totals, what the last command made the coach say (its lines in one), and
// at the end of the game the costliest locks with their positions (see web/coach.js).
std::string coach_figures_json(bool game_over);
// The end of the game, one line: locks, commands, extra commands, the share of locks at the
// fewest, and the three costliest locks as links into the viewer's page at those locks.
std::string coach_summary_line();

// ---------------------------------------------------------------- the fewest shown

// What a frame of the show draws: the playfield as it was when the block came in, and the
// block's ghost where the fewest commands have taken it.
struct coach_show_picture {
    std::array<int32_t, grid_width * grid_height> stack{};
    block ghost{};
};

// Once a frame while the show runs: moves it on by a command every `frames_per_command` frames,
// and fills *picture. False when no show runs (any command of the game ends one).
bool coach_show_frame(int32_t frames_per_command, coach_show_picture* picture);

// Puts the coach back as the program starts it (tests, and a page's new game).
void reset_coach();
