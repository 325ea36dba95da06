// Morvat Quob in a web page: the same start-up, title screen and game as the desktop's, one
// frame per call of the page's frame callback. The page (web/) gives the command line, puts a
// replayed log in "imovelog.txt" and offers "omovelog.txt" for download when the game ends.
// A browser has no exit status and no signals; the game ends with Esc or the page's button.
//
// The page's Keys dialog works on the keys in effect through the keys file's own code
// (keys_text.h): the text it keeps, imports and exports is a keys file, read and written here.
//
// The same program is the viewer's (view.html gives "-view" first): one download, cached by the
// browser for both pages, instead of two programs that are mostly the same drawing code.
#include "app/app.h"
#include "platform/browser_frames.h"
#include "draw/draw.h"
#include "game/game.h"
#include "input/journal.h"
#include "controls/keys.h"
#include "controls/keys_text.h"
#include "view/viewer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <emscripten.h>
#include <string>
#include <string_view>

namespace {

enum class screen { title, game, over };

screen current_screen = screen::title;

// The block option of the command line, as the rules had it before the first game: each new
// game of the page starts with it again.
int32_t first_block_type;
int32_t first_block_type_count;

// ---------------------------------------------------------------- the Keys dialog

// While the page's Keys dialog is open the game waits: its frames do not run, and the keys
// and pad buttons pressed reach SDL's queue only for the dialog to learn which one was pressed
// (SDL names a browser's key as the game will see it), never the game.
bool keys_held_for_page = false;

struct pressed_key {
    bool any;
    key_kind kind;
    int32_t code;
};
pressed_key pressed{};

// Takes the keys and pad buttons out of SDL's queue (a pad's buttons come in as SDL polls it),
// and remembers the first one pressed.
void take_held_keys()
{
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP) > 0 ||
           SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP) > 0) {
        if (pressed.any) {
            continue;
        }
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
            pressed = {true, key_kind::keyboard, e.key.keysym.sym};
        } else if (e.type == SDL_CONTROLLERBUTTONDOWN) {
            pressed = {true, key_kind::pad, e.cbutton.button};
        }
    }
}

// A text the page reads at once (each call replaces the last).
const char* for_page(std::string text)
{
    static std::string kept;
    kept = std::move(text);
    return kept.c_str();
}

void add_json_string(std::string* json, const std::string& text)
{
    *json += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            *json += '\\';
            *json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            *json += escaped;
        } else {
            *json += c;
        }
    }
    *json += '"';
}

// Puts a keys file's text in effect when it is good; the keys stay as they were when it is not.
keys_reading use_keys_text(std::string_view text)
{
    keys_reading reading = read_keys_text(text);
    if (reading.line == 0) {
        keys_in_effect = reading.table;
    }
    return reading;
}

// ---------------------------------------------------------------- the game

// The page learns the game has ended, and offers its log.
EM_JS(void, tell_page_game_over, (), {
    if (Module.onGameOver) {
        Module.onGameOver();
    }
});

void end_game()
{
    save_move_log();
    std::fflush(stdout);
    current_screen = screen::over;
    stop_browser_frames();
    tell_page_game_over();
}

void run_page_frame()
{
    if (keys_held_for_page) {
        take_held_keys();
    } else if (current_screen == screen::title) {
        run_title_frame();
        if (!running) {
            set_up_game_loop();
            open_journal(SDL_GetTicks());
            current_screen = screen::game;
        }
    } else if (current_screen == screen::game) {
        run_game_frame();
        if (!running) {
            end_game();
        }
    }
}

// Puts the game back as the program starts it: the rules' state with the command line's block
// option, the filled playfield style, no replay (the link's log was replayed once), and a move
// log still to be written.
void reset_for_new_game()
{
    reset_game_state();
    block_type = first_block_type;
    block_type_count = first_block_type_count;
    draw_grid = draw_grid_filled;
    move_log_pending = 1;
}

// The keys still waiting in SDL's queue are the player's last commands: when the page is about
// to end the game or to lose the tab, the game's frame runs now, as the next display refresh
// would run it, so that they reach the log and the journal.
void take_waiting_keys()
{
    if (keys_held_for_page) {
        take_held_keys();
    } else if (current_screen == screen::game && SDL_HasEvents(SDL_KEYDOWN, SDL_KEYUP)) {
        run_page_frame();
    }
}

} // namespace

// The page's "End game" button: Esc's way out, from whichever screen is up (on the title
// screen, as a signal there does on the desktop: no game, an empty log). Keys pressed before
// it are carried out first, as Esc comes after them.
extern "C" EMSCRIPTEN_KEEPALIVE void morvat_end_game()
{
    take_waiting_keys();
    if (current_screen != screen::over) {
        end_game();
    }
}

// The tab is being hidden or closed: the journal gets the waiting keys' commands before the
// page writes it away.
extern "C" EMSCRIPTEN_KEEPALIVE void morvat_take_waiting_keys()
{
    take_waiting_keys();
}

// The page's "New game" button, once a game has ended: the title screen first, as at start.
extern "C" EMSCRIPTEN_KEEPALIVE void morvat_new_game()
{
    if (current_screen != screen::over) {
        return;
    }
    reset_for_new_game();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // keys of the ended game's screen are no one's
    current_screen = screen::title;
    set_up_title_screen();
    run_browser_frames(run_page_frame);
}

// A button of the page presses the key SDL names `key_name` ("A", "Left", "Return"...), or the
// pad button the keys file names "pad:" and SDL's name ("pad:a"): a press and a release in
// SDL's queue, taken by the next frame's event pump like a key of the keyboard or a pad's
// button, so a tap gives the game exactly what its key gives.
extern "C" EMSCRIPTEN_KEEPALIVE void morvat_press_key(const char* key_name)
{
    SDL_Event press{};
    SDL_Event release{};
    if (std::strncmp(key_name, "pad:", 4) == 0) {
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(key_name + 4);
        if (button == SDL_CONTROLLER_BUTTON_INVALID) {
            return;
        }
        press.cbutton.button = static_cast<Uint8>(button);
        press.type = SDL_CONTROLLERBUTTONDOWN;
        press.cbutton.state = SDL_PRESSED;
        release = press;
        release.type = SDL_CONTROLLERBUTTONUP;
        release.cbutton.state = SDL_RELEASED;
    } else {
        press.key.keysym.sym = SDL_GetKeyFromName(key_name);
        if (press.key.keysym.sym == SDLK_UNKNOWN) {
            return;
        }
        press.key.keysym.scancode = SDL_GetScancodeFromKey(press.key.keysym.sym);
        press.key.windowID = SDL_GetWindowID(window);
        press.type = SDL_KEYDOWN;
        press.key.state = SDL_PRESSED;
        release = press;
        release.type = SDL_KEYUP;
        release.key.state = SDL_RELEASED;
    }
    SDL_PushEvent(&press);
    SDL_PushEvent(&release);
}

// What a screen reader says of the game: the panel's figures and the last command's caption.
extern "C" EMSCRIPTEN_KEEPALIVE const char* morvat_game_status()
{
    static char status[160];
    if (current_screen == screen::title) {
        std::snprintf(status, sizeof status, "Title screen: press Enter to begin.");
        return status;
    }
    const char held[2] = {static_cast<char>(hold_block.id), '\0'};
    const char* caption = move_caption(move_id);
    std::snprintf(status, sizeof status, "Score %d, lines %d, block %c, hold %s, last command %s.", score,
                  lines_cleared_total, static_cast<char>(main_block.id), hold_used ? held : "none",
                  *caption != '\0' ? caption : "none");
    return status;
}

// The Keys dialog opens (1) or closes (0). Either way the keys and pad buttons waiting in SDL's
// queue are the dialog's and are dropped, and no key counts as pressed.
extern "C" EMSCRIPTEN_KEEPALIVE void morvat_hold_keys(int32_t held)
{
    keys_held_for_page = held != 0;
    SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
    SDL_FlushEvents(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP);
    pressed = {};
}

// The name, as the keys file writes it ("J", "Left", "pad:a"), of the first key or pad button
// pressed since the dialog opened or last bound one; "" when none has been.
extern "C" EMSCRIPTEN_KEEPALIVE const char* morvat_pressed_key()
{
    take_held_keys();
    return for_page(pressed.any ? key_name(pressed.kind, pressed.code) : "");
}

// Gives the key or pad button pressed to the command named `command` in place of its keys (a
// key pressed) or of its pad buttons (a pad button pressed): the keys file's line for the
// command, read with the rest of the table by the keys file's reader, so that a key another
// command has is refused as a keys file giving it twice is. "" when it is in effect, else why not.
extern "C" EMSCRIPTEN_KEEPALIVE const char* morvat_bind_pressed_key(const char* command)
{
    const int32_t index = command_named(command);
    if (index < 0 || !pressed.any) {
        return for_page(index < 0 ? "no such command" : "no key has been pressed");
    }
    // In the place of the first key (or button) it replaces, so that the command's line keeps
    // its order: keys, then pad buttons. (Only the order within a command counts.)
    key_table table = keys_in_effect;
    const auto replaced = [&](const key_binding& b) { return b.command == index && b.kind == pressed.kind; };
    const auto ours = [&](const key_binding& b) { return b.command == index; };
    auto place = std::find_if(table.begin(), table.end(), replaced);
    if (place == table.end()) {
        place = pressed.kind == key_kind::keyboard ? std::find_if(table.begin(), table.end(), ours)
                                                   : std::find_if(table.rbegin(), table.rend(), ours).base();
    }
    place = table.insert(place, {index, pressed.kind, pressed.code});
    table.erase(std::remove_if(std::next(place), table.end(), replaced), table.end());
    pressed = {};
    const keys_reading reading = use_keys_text(keys_text(table));
    return for_page(reading.line != 0 ? reading.problem : "");
}

// Puts the keys file's `text` in effect ("" gives the game's own keys): "" when it is, else the
// line and its problem, and the keys stay as they were.
extern "C" EMSCRIPTEN_KEEPALIVE const char* morvat_use_keys_text(const char* text)
{
    const keys_reading reading = use_keys_text(text);
    return for_page(reading.line != 0 ? "line " + std::to_string(reading.line) + ": " + reading.problem : "");
}

// The keys in effect as a keys file (what the page keeps and exports).
extern "C" EMSCRIPTEN_KEEPALIVE const char* morvat_keys_text()
{
    return for_page(keys_text(keys_in_effect));
}

// The keys in effect for the page's buttons, hint and dialog: every command in order with its
// character ("" for the loops' own) and the names of its keys and of its pad buttons,
// [{"command":"up","character":"W","keys":["W","Up"],"pads":["pad:dpup"]}, ...].
extern "C" EMSCRIPTEN_KEEPALIVE const char* morvat_keys_json()
{
    std::string json = "[";
    for (int32_t command = 0; command < command_count; command++) {
        json += command == 0 ? "{\"command\":" : ",{\"command\":";
        add_json_string(&json, command_name(command));
        const char character = command_character(command);
        json += ",\"character\":";
        add_json_string(&json, std::string(character != 0 ? 1 : 0, character));
        for (const key_kind kind : {key_kind::keyboard, key_kind::pad}) {
            json += kind == key_kind::keyboard ? ",\"keys\":[" : "],\"pads\":[";
            const char* separator = "";
            for (const key_binding& binding : keys_in_effect) {
                if (binding.command == command && binding.kind == kind) {
                    json += separator;
                    add_json_string(&json, key_name(binding.kind, binding.code));
                    separator = ",";
                }
            }
        }
        json += "]}";
    }
    return for_page(json + "]");
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "-view") == 0) {
        argv[1] = argv[0];
        view_other_key = handle_sound_key;
        return view_main(argc - 1, argv + 1);
    }
    int exit_status = 0;
    if (!start_program(argc, argv, &exit_status)) {
        std::printf("The game cannot start here (status %d).\n", exit_status);
        std::fflush(stdout);
        return exit_status;
    }
    first_block_type = block_type;
    first_block_type_count = block_type_count;
    set_up_title_screen();
    run_browser_frames(run_page_frame);
    return 0;
}
