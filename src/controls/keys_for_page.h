// What the page asks of the controls: the list of commands with the keys in effect, for its
// buttons, key hint and Keys dialog; the Keys dialog's wait for a key or pad button; that key
// given to a command; and a button's key press. Plain functions on the keys in effect and SDL's
// event queue, so that they run, and are tested, on the desktop too (the page's program only
// hands them over, common/page_edge.h).
#pragma once

#include "controls/keys.h"
#include "controls/keys_text.h"

#include <cstdint>
#include <string>
#include <string_view>

// The list of commands in order, each with its keys and pad buttons in `table` and what the
// page shows of it:
// [{"command":"up","character":"W","keys":["W","Up"],"pads":["pad:dpup"],"button":"main",
//   "place":3,"label":"↑","description":"Move up","hint":"up","repeats":true}, ...] (repeats: a
//   shift of the block, whose button repeats while held)
// ("character" is "" for a command with none, "button" is "main", "more" or "none").
std::string commands_json(const key_table& table);

// Puts a keys file's text in effect when it is good; the keys stay as they were when it is not.
keys_reading use_keys_text(std::string_view text);

// ---------------------------------------------------------------- the Keys dialog

// While the page's Keys dialog is open the game waits: its frames do not run, and the keys and
// pad buttons pressed reach SDL's queue only for the dialog to learn which one was pressed (SDL
// names a browser's key as the game will see it), never the game. Opening or closing it drops
// what waits in the queue, and no key counts as pressed.
void hold_keys_for_page(bool held);
bool keys_held_for_page();

// Takes the keys and pad buttons out of SDL's queue (a pad's buttons come in as SDL polls it),
// and remembers the first one pressed (a key's first press, not its repeats).
void take_held_keys();

// The name, as the keys file writes it ("J", "Left", "pad:a"), of the first key or pad button
// pressed since the dialog opened or last gave one to a command; "" when none has been.
std::string pressed_key_name();

// Gives the key or pad button pressed to the command named `command`, in place of its keys (a
// key pressed) or of its pad buttons (a pad button pressed): the keys in effect with that
// command's new line, read by the keys file's reader, so that a key another command has is
// refused as a keys file giving it twice is. "" when it is in effect, else why not.
std::string bind_pressed_key(const char* command);

// ---------------------------------------------------------------- the page's buttons

// Presses the key SDL names `name` ("A", "Left", "Return"...), or the pad button "pad:" and
// SDL's name ("pad:a"): a press and a release in SDL's queue, taken by the next frame's event
// pump like a key of the keyboard or a pad's button, so a tap gives the game exactly what its
// key gives. A name of no key does nothing.
void press_key_named(const char* name);
