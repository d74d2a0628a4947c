// The SDL platform's game controllers, driven by SDL's virtual joystick on
// the dummy video driver: each button gives the program the events of the
// key or wheel it stands for, pads come and go while the program runs, and
// pads are left alone when the settings turn them off.
#include "platform/sdl/SdlGamepad.h"
#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace quilla::platform;

namespace {

class SdlGamepadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        platform_ = createSdlPlatform();
        ASSERT_NE(platform_, nullptr) << SDL_GetError();
        // The test keeps the joystick subsystem for its own virtual pad,
        // whether or not the platform uses controllers.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }
    void TearDown() override {
        unplug();
        platform_.reset();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    // Attaches a virtual pad with every controller button and axis.
    void plugIn() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "virtual pad";
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(device_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(device_));
        // The pad's own layout: which of its buttons is which.
        SDL_GameController* pad = SDL_GameControllerOpen(device_);
        ASSERT_NE(pad, nullptr) << SDL_GetError();
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            binds_[b] = SDL_GameControllerGetBindForButton(pad, SDL_GameControllerButton(b));
        SDL_GameControllerClose(pad);
    }
    void unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        SDL_JoystickDetachVirtual(device_);
        joystick_ = nullptr;
    }
    void set(SDL_GameControllerButton button, bool down) {
        const SDL_GameControllerButtonBind& bind = binds_[button];
        ASSERT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_BUTTON) << button;
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick_, bind.value.button, down ? 1 : 0), 0);
    }
    // Every event the platform has for the program now. A held direction's
    // repeats are left out: a machine slow enough could reach the first one
    // between a press and its release (the repeat has a test of its own).
    std::vector<InputEvent> events() {
        std::vector<InputEvent> out;
        InputEvent event;
        for (int round = 0; round < 2; ++round)
            while (platform_->pollEvent(event))
                if (!event.repeat) out.push_back(event);
        return out;
    }

    std::unique_ptr<Platform> platform_;
    int device_ = -1;
    SDL_Joystick* joystick_ = nullptr;
    SDL_GameControllerButtonBind binds_[SDL_CONTROLLER_BUTTON_MAX]{};
};

std::string describe(const std::vector<InputEvent>& events) {
    std::string out;
    for (const InputEvent& e : events) {
        switch (e.type) {
        case InputEvent::Type::KeyDown:
            out += "down ";
            break;
        case InputEvent::Type::KeyUp:
            out += "up ";
            break;
        case InputEvent::Type::Wheel:
            out += "wheel " + std::to_string(e.wheelDelta) + " ";
            break;
        default:
            out += "other ";
            break;
        }
        if (e.type == InputEvent::Type::KeyDown || e.type == InputEvent::Type::KeyUp) {
            if (e.alt) out += "Alt+";
            out += std::to_string(e.key) + " ";
            if (e.repeat) out += "repeated ";
        }
    }
    return out;
}

TEST_F(SdlGamepadTest, EachButtonGivesTheEventsOfTheKeyOrWheelItStandsFor) {
    platform_->setGamepadEnabled(true);
    ASSERT_NO_FATAL_FAILURE(plugIn());
    (void)events(); // the pad's arrival
    const std::string h = std::to_string(vk::letter('H'));
    const std::string a = std::to_string(vk::letter('A'));
    struct Case {
        SDL_GameControllerButton button;
        std::string pressed;
        std::string released;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, "down 13 ", "up 13 "},
        {SDL_CONTROLLER_BUTTON_B, "down 27 ", "up 27 "},
        {SDL_CONTROLLER_BUTTON_X, "down Alt+" + h + " ", "up Alt+" + h + " "},
        {SDL_CONTROLLER_BUTTON_Y, "down 33 ", "up 33 "},
        {SDL_CONTROLLER_BUTTON_BACK, "down Alt+" + a + " ", "up Alt+" + a + " "},
        {SDL_CONTROLLER_BUTTON_START, "down 93 ", "up 93 "},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "wheel 120 ", ""},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "down 17 ", "up 17 "},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "down 38 ", "up 38 "},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "down 40 ", "up 40 "},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "down 37 ", "up 37 "},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "down 39 ", "up 39 "},
        {SDL_CONTROLLER_BUTTON_GUIDE, "", ""},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        ASSERT_NO_FATAL_FAILURE(set(c.button, true));
        EXPECT_EQ(describe(events()), c.pressed);
        ASSERT_NO_FATAL_FAILURE(set(c.button, false));
        EXPECT_EQ(describe(events()), c.released);
    }
}

TEST_F(SdlGamepadTest, R1CountsAsCtrlHeldUntilReleasedOrPulledOut) {
    platform_->setGamepadEnabled(true);
    ASSERT_NO_FATAL_FAILURE(plugIn());
    (void)events();
    EXPECT_FALSE(platform_->keyHeld(vk::Control));
    ASSERT_NO_FATAL_FAILURE(set(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true));
    EXPECT_EQ(describe(events()), "down 17 ");
    EXPECT_TRUE(platform_->keyHeld(vk::Control));
    ASSERT_NO_FATAL_FAILURE(set(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false));
    EXPECT_EQ(describe(events()), "up 17 ");
    EXPECT_FALSE(platform_->keyHeld(vk::Control));

    // Pulled out while held: the key is let go, so the game stops skipping.
    ASSERT_NO_FATAL_FAILURE(set(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true));
    EXPECT_EQ(describe(events()), "down 17 ");
    unplug();
    EXPECT_EQ(describe(events()), "up 17 ");
    EXPECT_FALSE(platform_->keyHeld(vk::Control));

    // Plugged in again, the new pad works at once.
    ASSERT_NO_FATAL_FAILURE(plugIn());
    (void)events();
    ASSERT_NO_FATAL_FAILURE(set(SDL_CONTROLLER_BUTTON_A, true));
    EXPECT_EQ(describe(events()), "down 13 ");
}

TEST_F(SdlGamepadTest, APadPresentBeforeControllersAreTurnedOnIsTakenToo) {
    ASSERT_NO_FATAL_FAILURE(plugIn());
    platform_->setGamepadEnabled(true);
    (void)events();
    ASSERT_NO_FATAL_FAILURE(set(SDL_CONTROLLER_BUTTON_Y, true));
    EXPECT_EQ(describe(events()), "down 33 ");
}

TEST_F(SdlGamepadTest, TurnedOffThePadsGiveNothing) {
    for (bool everOn : {false, true}) {
        SCOPED_TRACE(everOn);
        if (everOn) platform_->setGamepadEnabled(true);
        platform_->setGamepadEnabled(false);
        ASSERT_NO_FATAL_FAILURE(plugIn());
        (void)events();
        ASSERT_NO_FATAL_FAILURE(set(SDL_CONTROLLER_BUTTON_A, true));
        ASSERT_NO_FATAL_FAILURE(set(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true));
        EXPECT_EQ(describe(events()), "");
        EXPECT_FALSE(platform_->keyHeld(vk::Control));
        unplug();
    }
}

TEST_F(SdlGamepadTest, AHeldDirectionRepeatsLikeAHeldArrowKey) {
    // The pads' own object, with the times given: the platform asks with
    // SDL's tick count.
    using sdl::SdlGamepad;
    SdlGamepad gamepad;
    gamepad.setEnabled(true);
    ASSERT_NO_FATAL_FAILURE(plugIn());
    std::deque<InputEvent> out;
    auto pump = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (SdlGamepad::handles(e)) (void)gamepad.translate(e, 0, 0, out);
    };
    auto taken = [&] {
        std::string text = describe({out.begin(), out.end()});
        out.clear();
        return text;
    };
    pump();
    ASSERT_EQ(gamepad.openCount(), 1);
    ASSERT_NO_FATAL_FAILURE(set(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
    const Uint32 before = SDL_GetTicks();
    pump();
    const Uint32 after = SDL_GetTicks();
    EXPECT_EQ(taken(), "down 40 ");

    const Uint32 delay = SdlGamepad::kRepeatDelay, interval = SdlGamepad::kRepeatInterval;
    EXPECT_FALSE(gamepad.repeat(before + delay - 1, out));
    EXPECT_TRUE(gamepad.repeat(after + delay, out));
    EXPECT_EQ(taken(), "down 40 repeated ");
    EXPECT_FALSE(gamepad.repeat(after + delay + interval - 1, out));
    // Asked late, it gives one repeat, not the ones it missed.
    EXPECT_TRUE(gamepad.repeat(after + delay + 10 * interval, out));
    EXPECT_EQ(taken(), "down 40 repeated ");

    ASSERT_NO_FATAL_FAILURE(set(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false));
    pump();
    EXPECT_EQ(taken(), "up 40 ");
    EXPECT_FALSE(gamepad.repeat(after + 100 * delay, out));

    // Other buttons never repeat.
    ASSERT_NO_FATAL_FAILURE(set(SDL_CONTROLLER_BUTTON_A, true));
    pump();
    EXPECT_EQ(taken(), "down 13 ");
    EXPECT_FALSE(gamepad.repeat(after + 100 * delay, out));
    EXPECT_EQ(taken(), "");
}

} // namespace
