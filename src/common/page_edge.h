// The edge between the program and its web page, whole: every function of the program that the
// page calls (exported from the page's program, src/programs/browser_main.cpp, which defines
// them all), and every hook by which the program calls the page (a property of the page's
// Module, defined with EM_JS in the same file). The page's side names the same in one script,
// web/edge.js. Every file of either side includes this header, so the compiler holds each to
// its declaration here; only the page's build has these functions.
#pragma once

#include <cstdint>

extern "C" {

// ---------------------------------------------------------------- what the page calls

// The game's page (index.html)

// "End game": Esc's way out, from whichever screen is up (on the title screen, as a signal there
// does on the desktop: no game, an empty log); the keys pressed before it are carried out first.
void morvat_end_game();
// The tab is being hidden or closed: the keys still waiting reach the log and the journal now.
void morvat_take_waiting_keys();
// "New game", once a game has ended: the title screen first, as at start.
void morvat_new_game();
// A button's press: the key the keys file names `name`, or the pad button "pad:NAME", through
// SDL's queue (controls/keys_for_page.h).
void morvat_press_key(const char* name);
// What a screen reader says of the game: the panel's figures and the last command's caption.
const char* morvat_game_status();
// The puzzle of -puzzle and its verdict so far, as JSON (app.h's puzzle_state_json), or "".
const char* morvat_puzzle_state();
// The page's view of the game, as JSON: {"screen":"title"|"game"|"over","replaying":bool,
// "score":N,"lines":N,"commands":N,"locks":N} (the end's panel, the buttons on the title).
const char* morvat_game_figures();
// The drop button: how many moves down lock the block in play (each a logged S), 0 for none.
int32_t morvat_drop_moves();
// The link's log replays `commands` a frame (the page's replay setting; 1 is the desktop's).
void morvat_set_replay_commands(int32_t commands);
// On a touch screen the title says to tap the picture (1), else to press Enter (0).
void morvat_use_touch_prompt(int32_t touch);

// The game's Keys dialog, on the keys in effect (controls/keys_for_page.h); every text returned
// is the program's until the next call.

// The dialog opens (1) or closes (0): the game's frames wait, the keys in SDL's queue are dropped.
void morvat_hold_keys(int32_t held);
// The first key or pad button pressed since, as the keys file names it, or "".
const char* morvat_pressed_key();
// Gives that key to the command named `command`: "" when it is in effect, else why not.
const char* morvat_bind_pressed_key(const char* command);
// Puts a keys file's text in effect ("" gives the game's own keys): "", else "line N: problem"
// and the keys stay as they were.
const char* morvat_use_keys_text(const char* text);
// The keys in effect as a keys file, as -print-keys prints it.
const char* morvat_keys_text();
// The list of commands with the keys in effect, for the buttons, the key hint and the dialog.
const char* morvat_keys_json();

// Both pages' sound (web/sound.js)

// The player's first key, tap or click: the page's Web Audio starts inside that event (a browser
// lets a page make no sound before one) and the program's mixer is ready. 1 when it is.
int32_t morvat_start_sound();
// The page's audio asks for the next `count` samples (48 kHz, mono, 16 bits) of the game's mixer:
// where they are in the program's memory, valid until the next call; at most 8192 a call.
int32_t morvat_mix_sound(int32_t count);
// The page's controls: the volume (0 to 100) and mute (1), kept in its settings.
void morvat_set_sound(int32_t volume, int32_t muted);
// The samples played that were not silence (the page's tests hear the game through it).
double morvat_sound_heard();

// The game's coach (web/coach.js): strict practice turned on (1, with `allowed` extra commands a
// block) or off (0) while the game runs, as -coach=strict:N would have it from the start.
void morvat_set_strict(int32_t strict, int32_t allowed);

// The editor's Check (edit.html, in its worker, web/check-worker.js: the program loaded, its
// main never run; solve/puzzle_check.h)

// A puzzle drawn: its file's text without a start, and its start's stack as 200 cells of '.' and
// '#'. "" when its check has begun, else why it cannot be checked.
const char* morvat_check_begin(const char* puzzle_text, const char* start_cells);
// The check searched for about `ms` milliseconds; where it is, as JSON (check_report_json).
const char* morvat_check_step(double ms);
// Stop: the next step ends the check with what it has.
void morvat_check_stop();

// The viewer's page (view.html)

// Where the viewer stands in the log, for the share link.
double morvat_view_position();
// Goes to a position (the link's at=N), kept to the log.
void morvat_view_go_to(double position);
// The bar's status line as text of the page, which a phone's screen shows larger.
const char* morvat_view_status();

// ---------------------------------------------------------------- what the program calls in the page

// Each does nothing when the page gave no such hook.

// Module.onFrame(workMs): a frame's work is done, taking work_ms (the page's first frame, and
// the bench's figures).
void page_frame_done(double work_ms);
// Module.onGameOver(): the game has ended and "omovelog.txt" is written; the page offers it.
void page_game_over();
// Module.onReplayDone(): the link's log has been replayed; what follows is the player's.
void page_replay_done();
// Module.onPlayOn(position): the viewer's B, the game's page to play on from `position`.
void page_play_on(double position);
// Module.onBranch(bytes, position): the viewer's F opened a branch, the log of `length` bytes
// at `log`, at `position`; the page's links follow it.
void page_branch(const char* log, int32_t length, double position);
// Module.onCoach(figures): the coach's figures changed (a lock, a retry, what it said), or with
// figures.over the game has ended; `json` is the object coach/coach.h's coach_figures_json makes.
void page_coach(const char* json);
// Module.onSound(volume, muted): the game's mute and volume keys changed the sound; the page's
// controls follow.
void page_sound(int32_t volume, int32_t muted);
// Module.journal.begin(), .cut(length), .append(bytes), .end(saved): the recovery journal of the
// game being played (input/journal_browser.cpp), which the page keeps in the browser's storage.
void page_journal_begin();
void page_journal_cut(int32_t length);
void page_journal_append(const char* chars, int32_t count);
void page_journal_end(int32_t move_log_saved);

} // extern "C"
