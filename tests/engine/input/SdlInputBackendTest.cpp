/*
 * Feeds SDL events to the input backend and reads the results back as controls and actions after a
 * frame has run. The fixture installs a backend in the current input system, with game controllers
 * off and a known window size, and passes hand-built events straight to HandleEvent. The
 * controller test stands outside the fixture: it attaches a virtual SDL joystick, lets the backend
 * pump events itself, and skips where SDL offers no such device. In both setups the order is to
 * send input, step the world, then read.
 */
#include "engine/input/SdlInputBackend.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "tests/support/ActionRecorder.h"
#include "tests/support/TestWorld.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

using testing::ActionRecorder;
using testing::TestWorld;

class SdlInputBackendTest : public ::testing::Test {
protected:
    TestWorld world;
    // Borrowed from the input system, which owns the backend after SetUp, so it is good only while
    // that backend stays installed.
    SdlInputBackend* sdl = nullptr;

    void SetUp() override {
        SdlInputBackend::Options options;
        // Turns SDL's coordinates, which count down from the top, into ones that count up from the
        // bottom, and scales touches, which SDL gives as fractions of the window.
        options.fallbackWindowSize = Vector2(800, 600);
        options.gameControllers = false;
        auto backend = std::make_unique<SdlInputBackend>(options);
        // Taken before the move, which leaves the unique_ptr empty.
        sdl = backend.get();
        InputSystem::Current().SetBackend(std::move(backend));
        world.Frames(1); // the backend attaches its keyboard and mouse
    }
    InputControl& Control(std::string_view path) {
        InputControl* control = InputSystem::Current().FindControl(path);
        EXPECT_NE(control, nullptr) << path;
        return *control;
    }
    // Fills in the scancode but leaves the keycode at zero, so a backend that looked keys up by
    // keycode would fail these tests. It also checks that the backend accepts the event.
    void Key(SDL_Scancode code, bool down, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = code;
        event.key.repeat = repeat ? 1 : 0;
        EXPECT_TRUE(sdl->HandleEvent(event));
    }
};

TEST_F(SdlInputBackendTest, KeysArriveByScancodeAndRepeatsAreNotNewPresses) {
    InputAction fire("Fire", InputActionType::Button, "<Keyboard>/leftCtrl");
    InputAction jump("Jump", InputActionType::Button, "<Keyboard>/space");
    ActionRecorder fireRec(fire);
    ActionRecorder jumpRec(jump);
    fire.Enable();
    jump.Enable();
    Key(SDL_SCANCODE_LCTRL, true);
    Key(SDL_SCANCODE_SPACE, true);
    world.Frames(1);
    // This repeat arrives while space is still held. The jump trace must not gain a second start,
    // and the control must still read 1.
    Key(SDL_SCANCODE_SPACE, true, true);
    Key(SDL_SCANCODE_LCTRL, false);
    world.Frames(1);
    EXPECT_EQ(fireRec.Trace(), "started performed canceled");
    EXPECT_EQ(jumpRec.Trace(), "started performed");
    EXPECT_FLOAT_EQ(Control("<Keyboard>/space").ReadFloat(), 1);

    const struct {
        SDL_Scancode code;
        const char* path;
    } keys[] = {{SDL_SCANCODE_W, "<Keyboard>/w"},          {SDL_SCANCODE_TAB, "<Keyboard>/tab"},
                {SDL_SCANCODE_LALT, "<Keyboard>/leftAlt"}, {SDL_SCANCODE_1, "<Keyboard>/1"},
                {SDL_SCANCODE_KP_0, "<Keyboard>/numpad0"}, {SDL_SCANCODE_F12, "<Keyboard>/f12"}};
    for (auto& k : keys) {
        Key(k.code, true);
        world.Frames(1);
        EXPECT_FLOAT_EQ(Control(k.path).ReadFloat(), 1) << k.path;
    }
}

TEST_F(SdlInputBackendTest, MouseAndTouchPositionsHaveTheirOriginAtTheBottomLeft) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100;
    // 150 down from the top of a 600 high window is 450 up from the bottom. The relative motion
    // flips as well, so a yrel of -3, which is upward in SDL, reads as +3.
    motion.motion.y = 150;
    motion.motion.xrel = 5;
    motion.motion.yrel = -3;
    sdl->HandleEvent(motion);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    sdl->HandleEvent(button);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1;
    wheel.wheel.y = 1;
    sdl->HandleEvent(wheel);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 1;
    // The id is far from zero on purpose: the first finger down must land in touch0 whatever id
    // SDL gives it.
    finger.tfinger.fingerId = 99;
    // 0.25 of 800 is 200 across. 0.25 of 600 is 150 down from the top, which is 450 up from the
    // bottom.
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.25f;
    sdl->HandleEvent(finger);
    world.Frames(1);

    EXPECT_EQ(Control("<Mouse>/position").ReadVector2(), Vector2(100, 450));
    EXPECT_EQ(Control("<Mouse>/delta").ReadVector2(), Vector2(5, 3));
    EXPECT_FLOAT_EQ(Control("<Mouse>/rightButton").ReadFloat(), 1);
    EXPECT_FLOAT_EQ(Control("<Mouse>/scroll/up").ReadFloat(), SdlInputBackend::kScrollPerNotch);
    EXPECT_EQ(Control("<Touchscreen>/touch0/position").ReadVector2(), Vector2(200, 450));
    EXPECT_FLOAT_EQ(Control("<Touchscreen>/primaryTouch/press").ReadFloat(), 1);

    // A mouse event that SDL made up from a touch is not a second pointer.
    SDL_Event fromTouch = motion;
    // SDL marks such events with this mouse id. The copy differs from the first motion in x, so if
    // it were let through the position would read 700 instead of 100.
    fromTouch.motion.which = SDL_TOUCH_MOUSEID;
    fromTouch.motion.x = 700;
    sdl->HandleEvent(fromTouch);
    // The whole-notch field still holds 1, so the expected size of 2 shows that the precise amount
    // is the one used. The flipped direction then negates it, giving -2 notches.
    wheel.wheel.preciseY = 2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    sdl->HandleEvent(wheel);
    world.Frames(1);
    EXPECT_EQ(Control("<Mouse>/position").ReadVector2(), Vector2(100, 450));
    EXPECT_FLOAT_EQ(Control("<Mouse>/scroll/y").ReadFloat(), -2 * SdlInputBackend::kScrollPerNotch);
}

TEST_F(SdlInputBackendTest, LosingFocusReleasesEverythingHeld) {
    // No key-up follows, so the zero read at the end can only come from the loss of focus.
    Key(SDL_SCANCODE_D, true);
    world.Frames(1);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_TRUE(sdl->HandleEvent(focus));
    world.Frames(1);
    EXPECT_FLOAT_EQ(Control("<Keyboard>/d").ReadFloat(), 0);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(sdl->HandleEvent(quit)) << "not input: the window handles it";
}

TEST(SdlGameControllerTest, AControllerIsAGamepadWhileConnected) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        GTEST_SKIP() << "SDL game controllers: " << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0 || !SDL_IsGameController(index)) {
        // The subsystem was started above, and SDL counts starts and quits, so this early way out
        // needs its own quit.
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        GTEST_SKIP() << "no virtual game controller: " << SDL_GetError();
    }
    {
        // The inner scope ends the actions and the world before SDL_QuitSubSystem is called below
        // it.
        TestWorld world;
        SdlInputBackend::Options options;
        // Nothing is passed to HandleEvent in this test, so the backend has to fetch the
        // joystick's events from SDL as frames run.
        options.pumpEvents = true;
        InputSystem::Current().SetBackend(std::make_unique<SdlInputBackend>(options));
        InputAction jump("Jump", InputActionType::Button, "<Gamepad>/buttonSouth");
        InputAction move("Move", InputActionType::PassThrough, "<Gamepad>/leftStick");
        ActionRecorder rec(jump);
        jump.Enable();
        move.Enable();
        world.Frames(1);
        ASSERT_NE(InputSystem::Current().GetDevice("Gamepad"), nullptr);

        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr);
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
        // 32767 is the top of SDL's signed 16-bit axis range and must read as exactly 1.
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 0);
        world.Frames(2);
        EXPECT_EQ(rec.Trace(), "started performed");
        EXPECT_EQ(move.ReadValue<Vector2>(), Vector2(1, 0));

        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 2000); // inside the dead zone
        // Together the two axes are about 3606 long, 0.11 of the full range. The stick must read
        // as zero there, not as a small drift.
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 3000);
        world.Frames(2);
        EXPECT_EQ(move.ReadValue<Vector2>(), Vector2(0, 0));
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
        // The negative end of the range is one step longer than the positive end, yet it must
        // still come out as 1. The sign turns because up is positive here.
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768); // SDL's up
        world.Frames(2);
        EXPECT_EQ(move.ReadValue<Vector2>(), Vector2(0, 1));

        SDL_JoystickClose(joystick);
        // The A button is still down at this point, so losing the device has to cancel the jump as
        // well as remove the gamepad.
        SDL_JoystickDetachVirtual(index);
        world.Frames(2);
        EXPECT_EQ(InputSystem::Current().GetDevice("Gamepad"), nullptr);
        EXPECT_EQ(rec.Trace(), "started performed canceled");
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace
} // namespace engine
