// What the page asks of the controls, on the desktop: the Keys dialog's wait for a key in SDL's
// queue, that key given to a command (in place of its keys or of its pad buttons, refused as a
// keys file giving it twice is), a button's key press, and the list of commands as the page's
// JSON. SDL's event queue and its dummy video driver, no window.
#include "controls/keys.h"
#include "controls/keys_for_page.h"
#include "controls/keys_text.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class KeysForPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dummy video driver: the keyboard's scancodes, no window.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        keys_in_effect = default_key_table();
        hold_keys_for_page(true);
    }
    void TearDown() override
    {
        hold_keys_for_page(false);
        keys_in_effect = default_key_table();
        SDL_Quit();
    }

    static void push_key(SDL_EventType type, SDL_Keycode key, Uint8 repeat = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    }
    static void push_pad(SDL_EventType type, SDL_GameControllerButton button)
    {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = static_cast<Uint8>(button);
        SDL_PushEvent(&e);
    }

    // The command's line of the keys in effect, as the keys file writes it.
    static std::string line_of(const std::string& command)
    {
        const std::string text = keys_text(keys_in_effect);
        const std::size_t start = text.find("\n" + command + " =");
        return text.substr(start + 1, text.find('\n', start + 1) - start - 1);
    }

    // The keys' and pad buttons' events waiting in SDL's queue, taken out.
    static std::vector<SDL_Event> waiting_events()
    {
        std::vector<SDL_Event> events;
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP) > 0 ||
               SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP) > 0) {
            events.push_back(e);
        }
        return events;
    }
};

TEST_F(KeysForPage, TheFirstKeyOrPadButtonPressedIsTheOneAndTheQueueIsTaken)
{
    push_key(SDL_KEYDOWN, SDLK_j, 1); // a repeat: not a press
    push_key(SDL_KEYUP, SDLK_k);
    push_key(SDL_KEYDOWN, SDLK_l);
    push_pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
    push_key(SDL_KEYDOWN, SDLK_m);
    EXPECT_EQ(pressed_key_name(), "L");
    EXPECT_TRUE(waiting_events().empty()) << "the game never sees the dialog's keys";
    EXPECT_EQ(pressed_key_name(), "L");

    // Opening the dialog again forgets it, and drops what waits; a pad's button counts too.
    push_key(SDL_KEYDOWN, SDLK_x);
    hold_keys_for_page(true);
    EXPECT_EQ(pressed_key_name(), "");
    push_pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(pressed_key_name(), "pad:x");
    EXPECT_TRUE(keys_held_for_page());
    hold_keys_for_page(false);
    EXPECT_FALSE(keys_held_for_page());
    EXPECT_EQ(pressed_key_name(), "");
}

TEST_F(KeysForPage, AKeyReplacesTheCommandsKeysAndAPadButtonItsPadButtons)
{
    struct bind_case {
        const char* keys_text; // put in effect first
        const char* command;
        bool pad;
        int32_t code;
        const char* line; // the command's line after
    };
    const bind_case cases[] = {
        {"", "left", false, SDLK_j, "left = J, pad:dpleft"},
        {"", "hold", true, SDL_CONTROLLER_BUTTON_Y, "hold = C, pad:y"},
        {"", "save", true, SDL_CONTROLLER_BUTTON_Y, "save = I, pad:y"}, // after its keys
        {"save =\n", "save", false, SDLK_F2, "save = F2"},
        {"hold = pad:x\n", "hold", false, SDLK_h, "hold = H, pad:x"}, // before its pad buttons
        {"up = W, pad:dpup, Up\n", "up", false, SDLK_k, "up = K, pad:dpup"},
    };
    for (const bind_case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " after \"" + c.keys_text + "\"");
        ASSERT_EQ(use_keys_text(c.keys_text).line, 0);
        hold_keys_for_page(true);
        if (c.pad) {
            push_pad(SDL_CONTROLLERBUTTONDOWN, static_cast<SDL_GameControllerButton>(c.code));
        } else {
            push_key(SDL_KEYDOWN, c.code);
        }
        take_held_keys();
        EXPECT_EQ(bind_pressed_key(c.command), "");
        EXPECT_EQ(line_of(c.command), c.line);
        EXPECT_EQ(bind_pressed_key(c.command), "no key has been pressed") << "a key is given once";
    }
}

TEST_F(KeysForPage, AKeyAnotherCommandHasIsRefusedAndTheKeysStay)
{
    ASSERT_EQ(use_keys_text("left = J\n").line, 0);
    const std::string before = keys_text(keys_in_effect);
    push_key(SDL_KEYDOWN, SDLK_x);
    take_held_keys();
    EXPECT_EQ(bind_pressed_key("right"), "\"X\" is given to both right and turn-clockwise");
    push_pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
    take_held_keys();
    EXPECT_EQ(bind_pressed_key("left"), "\"pad:a\" is given to both left and turn-clockwise");
    EXPECT_EQ(bind_pressed_key("no-such"), "no such command");
    EXPECT_EQ(bind_pressed_key("left"), "no key has been pressed");
    EXPECT_EQ(keys_text(keys_in_effect), before);
    // A bad keys text changes nothing either: the keys stay as they were, not the game's own.
    EXPECT_EQ(use_keys_text("left = Jj\n").line, 1);
    EXPECT_EQ(keys_text(keys_in_effect), before);
}

TEST_F(KeysForPage, AButtonPressesItsKeyOrPadButtonThroughTheQueue)
{
    waiting_events();
    press_key_named("Left");
    press_key_named("pad:a");
    press_key_named("Nonsense");
    press_key_named("pad:nonsense");
    press_key_named("");
    const std::vector<SDL_Event> events = waiting_events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, SDL_KEYDOWN);
    EXPECT_EQ(events[0].key.keysym.sym, SDLK_LEFT);
    EXPECT_EQ(events[0].key.keysym.scancode, SDL_SCANCODE_LEFT);
    EXPECT_EQ(events[0].key.repeat, 0);
    EXPECT_EQ(events[1].type, SDL_KEYUP);
    EXPECT_EQ(events[1].key.keysym.sym, SDLK_LEFT);
    EXPECT_EQ(events[2].type, SDL_CONTROLLERBUTTONDOWN);
    EXPECT_EQ(events[2].cbutton.button, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(events[3].type, SDL_CONTROLLERBUTTONUP);
}

TEST_F(KeysForPage, TheJsonListsEveryCommandInOrderWithItsKeysAndButton)
{
    const std::string json = commands_json(default_key_table());
    EXPECT_TRUE(json.starts_with(R"([{"command":"up","character":"W","keys":["W","Up"],"pads":["pad:dpup"],)"
                                 R"("button":"main","place":3,"label":"↑","description":"Move up","hint":"up",)"
                                 R"("repeats":true},)"))
        << json;
    EXPECT_TRUE(json.ends_with(R"({"command":"show-fewest","character":"","keys":[],"pads":[],)"
                               R"("button":"none","place":30,"label":"","description":"","hint":"shows the fewest",)"
                               R"("repeats":false}])"))
        << json;
    std::size_t at = 0;
    for (int32_t command = 0; command < command_count; command++) {
        at = json.find(std::string("{\"command\":\"") + command_name(command) + "\"", at);
        ASSERT_NE(at, std::string::npos) << command_name(command) << " missing or out of order";
    }
    // Key names are JSON strings whatever they hold.
    const keys_reading quoted = read_keys_text("slot-0 = \"\"\"\", \\\n");
    ASSERT_EQ(quoted.line, 0) << quoted.problem;
    EXPECT_NE(commands_json(quoted.table).find(R"("command":"slot-0","character":"0","keys":["\"","\\"])"),
              std::string::npos);
}

} // namespace
