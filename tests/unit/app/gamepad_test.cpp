// A gamepad in the title screen's and the game's own frames: SDL's virtual joystick stands in
// for the pad, and the frames draw into memory. Start begins, the D-pad and the face and
// shoulder buttons give the move log the keys give, Back ends the game; pads come and go.
#include "app/app.h"
#include "draw/draw.h"
#include "game/game.h"
#include "controls/gamepads.h"
#include "controls/keys.h"
#include "controls/keys_text.h"
#include "../draw/software_canvas.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Plays through the real frame functions with a virtual SDL pad and judges by the running flag,
// the move log and the printed text. frame_ holds the function to run, the title's at first and
// the game's after start_game, and the helpers that change the pad or queue a key run the frames
// that notice it. plug_in has to come before button or press, because it finds the joystick they
// act on. The key table, the move log and SDL itself are shared with the code under test, so the
// fixture sets up and clears what it uses.
class Gamepad : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        keys_in_effect = default_key_table();
        canvas_ = std::make_unique<software_canvas>(1280, 720);
        ASSERT_TRUE(canvas_->ready());
        testing::internal::CaptureStdout();
        canvas_->load_game_font();
        // With this hint SDL leaves SIGINT and SIGTERM alone, so Ctrl-C stops the test run instead
        // of becoming a quit event. It has to be set before SDL starts its events.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        start_gamepads();
        // The capture ends before the assertion, which returns at once when it fails and would
        // leave stdout captured.
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER)) << out;
        set_up_title_screen();
        wait_in_frame = 0; // frames follow each other at once
        frame_ = run_title_frame;
    }
    void TearDown() override
    {
        // Negative when no pad was plugged in or it was pulled out again, and then there is
        // nothing to detach.
        if (device_ >= 0) {
            SDL_JoystickDetachVirtual(device_);
        }
        // The canvas goes first, so that any SDL objects it holds are released while SDL is still
        // running.
        canvas_.reset();
        SDL_Quit();
        // A test may have put its own table in place, as AKeysFileGivesPadButtonsOtherCommands
        // does.
        keys_in_effect = default_key_table();
        DrawingTest::TearDown();
    }

    // Plugs the virtual pad in and runs frames until the loop has opened it; returns what the
    // frames printed.
    std::string plug_in()
    {
        // Six axes, a button for each SDL_GameControllerButton and no hats: the D-pad is made of
        // plain buttons, and a controller button's value is also its joystick button number.
        device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(device_, 0) << SDL_GetError();
        // Device indexes shift as pads come and go, while the instance id stays with this
        // attachment.
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device_);
        testing::internal::CaptureStdout();
        // The lookup gives null until somebody opens the controller, and the test never does, so a
        // result proves that the loop did. Ten frames at most keep a failure from hanging.
        for (int frame = 0; frame < 10 && SDL_GameControllerFromInstanceID(instance) == nullptr; frame++) {
            frame_();
        }
        pad_ = SDL_GameControllerGetJoystick(SDL_GameControllerFromInstanceID(instance));
        EXPECT_NE(pad_, nullptr) << "the loop never opened the pad";
        return testing::internal::GetCapturedStdout();
    }

    // Pulls the pad out and runs a frame; returns what it printed.
    std::string pull_out()
    {
        // Both members are cleared so that TearDown does not detach a second time and no button is
        // set on a pad that is gone.
        SDL_JoystickDetachVirtual(device_);
        device_ = -1;
        pad_ = nullptr;
        testing::internal::CaptureStdout();
        frame_();
        return testing::internal::GetCapturedStdout();
    }

    // Setting a virtual button only stores its state; SDL makes an event of it at its next
    // joystick update. Each change therefore needs its own frame: down and up without one in
    // between would go unnoticed.
    void button(SDL_GameControllerButton which, bool down)
    {
        SDL_JoystickSetVirtualButton(pad_, which, down ? 1 : 0);
        frame_();
    }
    // One press: down in one frame, up in the next.
    void press(SDL_GameControllerButton which)
    {
        button(which, true);
        button(which, false);
    }

    void key_down(SDL_Keycode key)
    {
        // Zeroed but for these fields, so it counts as a fresh press and not a repeat. No release
        // is sent.
        SDL_Event pressed{};
        pressed.type = SDL_KEYDOWN;
        pressed.key.state = SDL_PRESSED;
        pressed.key.keysym.sym = key;
        SDL_PushEvent(&pressed);
        frame_();
    }

    void start_game()
    {
        set_up_game_loop();
        frame_ = run_game_frame;
    }

    std::unique_ptr<software_canvas> canvas_;
    int device_ = -1;
    SDL_Joystick* pad_ = nullptr;
    void (*frame_)() = nullptr;
};

TEST_F(Gamepad, StartReleasedBeginsAndOtherButtonsDoNothingOnTheTitle)
{
    EXPECT_NE(plug_in().find("Gamepad connected: Virtual Controller\n"), std::string::npos);
    for (SDL_GameControllerButton other : {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_A,
                                           SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_GUIDE}) {
        press(other);
        EXPECT_EQ(running, 1) << SDL_GameControllerGetStringForButton(other);
    }
    button(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(running, 1) << "Start begins when it is released, as Enter does";
    button(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_EQ(running, 0);
    // D-pad left and A give bytes in a game, but on the title they leave the log empty.
    EXPECT_EQ(move_count, 0);
}

TEST_F(Gamepad, BackReleasedOnTheTitleBeginsToo)
{
    plug_in();
    press(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_EQ(running, 0);
}

TEST_F(Gamepad, DPadFaceAndShoulderButtonsGiveTheLogTheKeysGive)
{
    plug_in();
    struct step {
        SDL_GameControllerButton button;
        SDL_Keycode key;
    };
    // Each pad button beside a key that must do the same. The first twelve rows give one byte
    // each, with X and both shoulders all giving C; the last three rows add nothing.
    const step steps[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDLK_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDLK_d},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDLK_RIGHT},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDLK_s},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDLK_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, SDLK_UP},
        {SDL_CONTROLLER_BUTTON_A, SDLK_x},
        {SDL_CONTROLLER_BUTTON_B, SDLK_z},
        {SDL_CONTROLLER_BUTTON_X, SDLK_c},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDLK_c},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDLK_c},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDLK_s},
        {SDL_CONTROLLER_BUTTON_Y, SDLK_F1},
        {SDL_CONTROLLER_BUTTON_START, SDLK_RETURN},
        {SDL_CONTROLLER_BUTTON_GUIDE, SDLK_KP_5},
    };
    start_game();
    for (const step& s : steps) {
        press(s.button);
    }
    EXPECT_EQ(running, 1) << "only Back ends the game";
    // Copied out by move_count, together with the caption, because the reset below clears the way
    // for the run with keys.
    const std::string by_pad(move_log, move_log + move_count);
    const char pad_caption = move_id;

    reset_game_state();
    start_game();
    for (const step& s : steps) {
        key_down(s.key);
    }
    const std::string by_keys(move_log, move_log + move_count);
    EXPECT_EQ(by_pad, "ADDSSWXZCCCS");
    EXPECT_EQ(by_pad, by_keys);
    EXPECT_EQ(pad_caption, move_id);

    button(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_EQ(running, 0) << "Back ends the game when pressed, as Esc does";
    EXPECT_EQ(by_keys, std::string(move_log, move_log + move_count));
}

TEST_F(Gamepad, AKeysFileGivesPadButtonsOtherCommands)
{
    // A line replaces all that its command had: left loses dpleft and end-game loses Back. right
    // is listed without a pad button because dpright now belongs to left.
    const keys_reading reading = read_keys_text(
        "save = pad:y\nend-game = Escape, pad:guide\nleft = pad:dpright\n"
        "right = D, Right");
    ASSERT_EQ(reading.line, 0) << reading.problem;
    keys_in_effect = reading.table;
    plug_in();
    press(SDL_CONTROLLER_BUTTON_START);
    ASSERT_EQ(running, 0);
    start_game();
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT); // left's no more
    // The capture spans both frames of the press, so the exact match also shows that the release
    // does not save again.
    testing::internal::CaptureStdout();
    press(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "State 0 saved\n");
    press(SDL_CONTROLLER_BUTTON_BACK); // end-game is Escape and Guide alone now
    EXPECT_EQ(running, 1);
    EXPECT_EQ(std::string(move_log, move_log + move_count), "A");
    button(SDL_CONTROLLER_BUTTON_GUIDE, true);
    EXPECT_EQ(running, 0);
}

TEST_F(Gamepad, APadPulledOutAndPluggedInAgainPlaysOn)
{
    plug_in();
    press(SDL_CONTROLLER_BUTTON_START);
    start_game();
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(pull_out(), "Gamepad disconnected: Virtual Controller\n");
    // The second attachment is a new device to SDL, with a new instance id, yet the game goes on
    // with the same log: one A from before and one from after make "AA".
    EXPECT_NE(plug_in().find("Gamepad connected: Virtual Controller\n"), std::string::npos);
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(std::string(move_log, move_log + move_count), "AA");
    EXPECT_EQ(running, 1);
}

} // namespace
