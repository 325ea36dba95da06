// The page's side of the controls: the commands as JSON, the Keys dialog's capture and
// binding, and the buttons' key presses.
#include "controls/keys_for_page.h"
#include "controls/keys_text.h"
#include "common/json_text.h"
#include "draw/screen.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// ---------------------------------------------------------------- JSON

void add_json_field(std::string* json, const char* name, std::string_view text)
{
    *json += ",\"";
    *json += name;
    *json += "\":";
    add_json_string(json, text);
}

// The names of a command's keys (or pad buttons) in the table, in its order.
void add_key_names(std::string* json, const key_table& table, int32_t command, key_kind kind)
{
    *json += kind == key_kind::keyboard ? ",\"keys\":[" : ",\"pads\":[";
    // Empty until the first match, so a command without keys of this kind gives an empty array and
    // no stray comma.
    const char* separator = "";
    for (const key_binding& binding : table) {
        if (binding.command == command && binding.kind == kind) {
            *json += separator;
            add_json_string(json, key_name(binding.kind, binding.code));
            separator = ",";
        }
    }
    *json += ']';
}

const char* button_name(page_button button)
{
    switch (button) {
    case page_button::none:
        return "none";
    case page_button::main:
        return "main";
    case page_button::more:
        return "more";
    }
    // Reached only by a value that matches none of the cases above.
    return "none";
}

// ---------------------------------------------------------------- the Keys dialog

bool keys_held = false;

struct pressed_key {
    bool any;
    key_kind kind;
    int32_t code;
};
// kind and code mean something only while any is true. take_held_keys fills it; opening or closing
// the dialog and a binding attempt both empty it.
pressed_key pressed{};

} // namespace

std::string commands_json(const key_table& table)
{
    std::string json = "[";
    for (int32_t command = 0; command < command_count; command++) {
        const command_info& info = game_commands[command];
        json += command == 0 ? "{\"command\":" : ",{\"command\":";
        add_json_string(&json, info.name);
        // A command without a character stores 0 there. The length of 0 then gives "" in the JSON
        // rather than a NUL character.
        add_json_field(&json, "character", std::string_view(&info.character, info.character != 0 ? 1 : 0));
        add_key_names(&json, table, command, key_kind::keyboard);
        add_key_names(&json, table, command, key_kind::pad);
        add_json_field(&json, "button", button_name(info.button));
        // A number, so it is written bare; add_json_field would go through the string writer.
        json += ",\"place\":" + std::to_string(info.place);
        add_json_field(&json, "label", info.label);
        add_json_field(&json, "description", info.description);
        add_json_field(&json, "hint", info.hint);
        json += info.shifts_block() ? ",\"repeats\":true" : ",\"repeats\":false";
        json += '}';
    }
    return json + "]";
}

keys_reading use_keys_text(std::string_view text)
{
    keys_reading reading = read_keys_text(text);
    // The test matters because a bad text still comes back with a table, the defaults, and storing
    // that would wipe out the player's current keys.
    if (reading.line == 0) {
        keys_in_effect = reading.table;
    }
    return reading;
}

void hold_keys_for_page(bool held)
{
    keys_held = held;
    // Each range covers just a press and its release. One wide range would also drop the mouse and
    // other events numbered between them.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
    SDL_FlushEvents(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP);
    pressed = {};
}

bool keys_held_for_page()
{
    return keys_held;
}

void take_held_keys()
{
    // SDL_PeepEvents only looks at what is already queued, so the devices must be polled first.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP) > 0 ||
           SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP) > 0) {
        // Draining goes on after the first press is known, so that later keys don't stay queued.
        if (pressed.any) {
            continue;
        }
        // A key already down when the dialog opened sends only repeats, so it isn't taken for the
        // player's choice.
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
            pressed = {true, key_kind::keyboard, e.key.keysym.sym};
        } else if (e.type == SDL_CONTROLLERBUTTONDOWN) {
            pressed = {true, key_kind::pad, e.cbutton.button};
        }
    }
}

std::string pressed_key_name()
{
    take_held_keys();
    return pressed.any ? key_name(pressed.kind, pressed.code) : "";
}

std::string bind_pressed_key(const char* command)
{
    const int32_t index = command_named(command);
    // The queue isn't drained here: the key bound is the one pressed_key_name last found, even if
    // another has been pressed since.
    if (index < 0 || !pressed.any) {
        return index < 0 ? "no such command" : "no key has been pressed";
    }
    // In the place of the first key (or button) it replaces, so that the command's line keeps
    // its order: keys, then pad buttons. (Only the order within a command counts.)
    key_table table = keys_in_effect;
    const auto replaced = [&](const key_binding& b) { return b.command == index && b.kind == pressed.kind; };
    const auto ours = [&](const key_binding& b) { return b.command == index; };
    auto place = std::find_if(table.begin(), table.end(), replaced);
    if (place == table.end()) {
        // With none of its kind to replace, a key goes before the command's first binding and a
        // pad button after its last, which is what base() of the reverse search points to.
        place = pressed.kind == key_kind::keyboard ? std::find_if(table.begin(), table.end(), ours)
                                                   : std::find_if(table.rbegin(), table.rend(), ours).base();
    }
    place = table.insert(place, {index, pressed.kind, pressed.code});
    // The old bindings all lie after the new one, as it went in before the first of them. With J,
    // K, pad:dpleft and A pressed, the insert gives A, J, K, pad:dpleft and this leaves A,
    // pad:dpleft.
    table.erase(std::remove_if(std::next(place), table.end(), replaced), table.end());
    // Cleared whether or not the binding is accepted, so a refused key has to be pressed again.
    pressed = {};
    // Going through text brings in the reader's check for a key given twice; on a refusal
    // keys_in_effect is untouched, since only the copy was changed.
    const keys_reading reading = use_keys_text(keys_text(table));
    return reading.line != 0 ? reading.problem : "";
}

void press_key_named(const char* name)
{
    key_kind kind;
    int32_t code;
    if (!key_named(name, &kind, &code)) {
        return;
    }
    SDL_Event press{};
    SDL_Event release{};
    if (kind == key_kind::pad) {
        press.cbutton.button = static_cast<Uint8>(code);
        press.type = SDL_CONTROLLERBUTTONDOWN;
        press.cbutton.state = SDL_PRESSED;
        release = press;
        release.type = SDL_CONTROLLERBUTTONUP;
        release.cbutton.state = SDL_RELEASED;
    } else {
        press.key.keysym.sym = code;
        // The scancode follows from the key under the current keyboard layout.
        press.key.keysym.scancode = SDL_GetScancodeFromKey(code);
        press.key.windowID = SDL_GetWindowID(window);
        press.type = SDL_KEYDOWN;
        press.key.state = SDL_PRESSED;
        release = press;
        release.type = SDL_KEYUP;
        release.key.state = SDL_RELEASED;
    }
    // SDL copies each event into its queue, so locals will do. The press must go in first to be
    // taken first.
    SDL_PushEvent(&press);
    SDL_PushEvent(&release);
}
