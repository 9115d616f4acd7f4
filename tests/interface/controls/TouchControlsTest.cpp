// The game's own touch controls: the vertical stick, the look pad and the buttons, driven
// through the interface's pointers as fingers would.
#include "engine/core/GameObject.h"
#include "engine/input/InputAction.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenStick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "foundation/input/InputProvider.h"
#include "interface/controls/Controls.h"
#include "interface/controls/OnScreen1dStick.h"
#include "interface/controls/OnScreenTrackpad.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

namespace {

// An overlay canvas with a pad (the rect parent) and a handle on it.
class TouchFixture : public ::testing::Test {
public:
    // Declared first because members are initialized in order, and the canvas below needs a world
    // to be created in.
    TestWorld world;
    GameObject& canvas = CreateUIObject("Canvas");
    GameObject* pad = nullptr;

    TouchFixture() {
        canvas.AddComponent<Canvas>();
        pad = &CreateUIObject("Pad", &canvas.transform());
        GetRectTransform(*pad).SetSizeDelta(Vector2(300, 300));
        pad->AddComponent<Image>();
    }
    // Each call adds another child to the same pad at the same default place, so a test that makes
    // several has to destroy the one before. The control path is set right after the component is
    // added, before a frame runs.
    template <class T>
    T& Handle(const char* path) {
        GameObject& handle = CreateUIObject("Handle", &pad->transform());
        GetRectTransform(handle).SetSizeDelta(Vector2(80, 80));
        handle.AddComponent<Image>();
        T& control = handle.AddComponent<T>();
        control.SetControlPath(path);
        return control;
    }
    UISystem& ui() { return World::Current().System<UISystem>(); }
    // Takes the world position as the screen point, which holds because the canvas is an overlay.
    Vector2 ScreenOf(Component& c) {
        const Vector3 at = c.transform().position();
        return Vector2(at.x, at.y);
    }
    // Press at `from`, move by each step (one frame each), keep holding.
    void Drag(Vector2 from, std::initializer_list<Vector2> steps) {
        ui().SetPointer(0, from, true);
        world.Frames(1);
        for (const Vector2& step : steps) {
            from += step;
            ui().SetPointer(0, from, true);
            world.Frames(1);
        }
    }
    void Lift(Vector2 at) {
        ui().SetPointer(0, at, false);
        world.Frames(1);
    }
};

TEST_F(TouchFixture, TheVerticalStickSendsItsClampedVerticalOffsetAndShowsTheHandleThere) {
    struct Case {
        Vector2 drag;
        // The value is in canvas units, not a share of the range: 80 up is cut to 50, and a drag
        // of 30, -30 sends -30.
        float sent;
    } cases[] = {
        {{0, 80}, 50},   // past the range: clamped
        {{80, 0}, 0},    // sideways only: nothing
        {{30, -30}, -30} // within the range, only its vertical part
    };
    InputAction axis("Axis", InputActionType::Value, "<Gamepad>/leftStick/y");
    axis.Enable();
    auto& stick = Handle<OnScreen1dStick>("<Gamepad>/leftStick/y");
    world.Frames(1);
    // Read after a frame has run, so it is the settled resting place to which the handle must
    // return exactly.
    const Vector2 rest = GetRectTransform(stick.gameObject()).anchoredPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "drag " << c.drag.x << "," << c.drag.y);
        const Vector2 from = ScreenOf(stick);
        // Split into two halves, so that the result must come from the whole offset since the
        // press. For 80 up, the last move alone is 40 and would send 40 instead of 50.
        Drag(from, {c.drag * 0.5f, c.drag * 0.5f});
        world.Frames(1);
        EXPECT_NEAR(axis.ReadValue<float>(), c.sent, 0.01f);
        const Vector2 handle = GetRectTransform(stick.gameObject()).anchoredPosition();
        EXPECT_NEAR(handle.x, rest.x, 0.01f);
        EXPECT_NEAR(handle.y, rest.y + c.sent, 0.01f);
        Lift(from + c.drag);
        world.Frames(1);
        EXPECT_EQ(axis.ReadValue<float>(), 0.0f) << "letting go sends zero";
        EXPECT_EQ(GetRectTransform(stick.gameObject()).anchoredPosition(), rest);
    }
}

TEST_F(TouchFixture, TheLookPadShapesEachMoveByItsCurve) {
    const AnimationCurve linear = AnimationCurve::Linear(0, 0, 1, 1);
    // The curve is flat up to a tenth of the range. A move of 4 gives 4 / 50 = 0.08 and falls
    // inside it, while 20 gives 0.4 and lies beyond.
    const AnimationCurve deadZone{{0, 0}, {0.1f, 0}, {1, 1}};
    struct Case {
        const char* what;
        const AnimationCurve* curve;
        float move;
        // Expected length is the curve at move / 50, times 50 again: for the linear curve, 10 / 50
        // = 0.2 and 0.2 * 50 = 10. The last case asks the curve itself, so the shape between its
        // keys need not be known here.
        float length;
    } cases[] = {
        {"linear, 10 units: 0.2 of the range", &linear, 10, 10},
        {"linear, 80 units: clamped to the range", &linear, 80, 50},
        {"dead zone, 4 units: ignored", &deadZone, 4, 0},
        {"dead zone, 20 units: past it", &deadZone, 20, deadZone.Evaluate(0.4f) * 50},
    };
    InputAction look("Look", InputActionType::PassThrough, "<VirtualMouse>/delta", {}, {}, "Vector2");
    Vector2 received;
    // The pad's values reach the action a frame after the move; the delta resets after it.
    look.performed.Add([&](InputAction::CallbackContext& c) {
        // Zero readings are skipped, so that the reset does not wipe the move just received.
        if (c.ReadValue<Vector2>().Magnitude() > 0) received = c.ReadValue<Vector2>();
    });
    look.Enable();
    auto& pad = Handle<OnScreenTrackpad>("<VirtualMouse>/delta");
    world.Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pad._curve = *c.curve;
        // Cleared for each case; otherwise the 4-unit move, which sends nothing, would still show
        // the 50 left by the case before it.
        received = Vector2();
        const Vector2 from = ScreenOf(pad);
        Drag(from, {Vector2(0, c.move)});
        world.Frames(1);
        EXPECT_NEAR(received.Magnitude(), c.length, 0.05f);
        EXPECT_NEAR(received.x, 0, 0.01f);
        Lift(from + Vector2(0, c.move));
    }
}

TEST_F(TouchFixture, WithItsOwnPointerActionsTheStickFollowsTheMouseAndIgnoresTheInterfacesPointers) {
    InputAction axis("Axis", InputActionType::Value, "<Gamepad>/leftStick/y");
    axis.Enable();
    auto& stick = Handle<OnScreen1dStick>("<Gamepad>/leftStick/y");
    // Set before the first frame runs, so that the choice is made before any pointer reaches the
    // stick.
    stick.m_UseIsolatedInputActions = true;
    world.Frames(1);
    const Vector2 from = ScreenOf(stick);

    Drag(from, {Vector2(0, 40)}); // the interface's pointer: not listened to
    world.Frames(1);
    EXPECT_EQ(axis.ReadValue<float>(), 0.0f);
    Lift(from + Vector2(0, 40));

    // The handle is 80 units high and reaches about 40 above its centre, so 300 is well outside
    // it.
    world.input().MouseMove(from + Vector2(0, 300)); // a press elsewhere is not the stick's
    world.Frames(1);
    world.input().Press("<Mouse>/leftButton");
    world.Frames(1);
    // Another 80 units with the button held: had the stick taken that press, it would now send 50
    // and not zero.
    world.input().MouseMove(from + Vector2(0, 380));
    world.Frames(2);
    EXPECT_EQ(axis.ReadValue<float>(), 0.0f);
    world.input().Release("<Mouse>/leftButton");
    world.Frames(1);

    world.input().MouseMove(from);
    world.Frames(1);
    world.input().Press("<Mouse>/leftButton");
    world.Frames(1);
    // The same 80 units, now from a press on the handle, are clamped to 50 as with the interface's
    // pointer.
    world.input().MouseMove(from + Vector2(0, 80));
    world.Frames(2);
    EXPECT_NEAR(axis.ReadValue<float>(), 50, 0.01f);
    world.input().Release("<Mouse>/leftButton");
    world.Frames(2);
    EXPECT_EQ(axis.ReadValue<float>(), 0.0f);
}

TEST_F(TouchFixture, ControlsOutsideACanvasLogTheirErrorAndIgnorePointers) {
    struct Case {
        const char* error;
        bool trackpad;
    } cases[] = {
        {"OnScreen1dStick needs to be attached as a child to a UI Canvas to function properly.", false},
        {"OnScreenTrackpad needs to be attached as a child to a UI Canvas to function properly.", true},
    };
    for (const Case& c : cases) {
        // Created straight in the world, with no canvas above it, which is the condition that
        // brings the error.
        GameObject& loose = world.Create("Loose");
        TouchDragControl* control = nullptr;
        if (c.trackpad)
            control = &loose.AddComponent<OnScreenTrackpad>();
        else
            control = &loose.AddComponent<OnScreen1dStick>();
        control->SetControlPath("<Gamepad>/rightStick");
        world.Frames(1);
        // The events are handed to the control directly, because there is no canvas here through
        // which the interface could deliver them. The position is off the origin, so a control
        // that reacted would have something to move to.
        PointerEventData data;
        data.position = Vector2(10, 10);
        control->OnPointerDown(data);
        control->OnDrag(data);
        EXPECT_TRUE(world.log().Contains(LogLevel::Error, c.error));
        EXPECT_EQ(loose.transform().position(), Vector3()) << "nothing moved";
    }
}

TEST_F(TouchFixture, OnScreenButtonsReachTheSameActionsAsTheirKeys) {
    Korvane::GameControls& controls = Korvane::InputProvider::GameControls();
    auto player = controls.Player();
    struct Case {
        const char* control;
        // The first two actions have a key other than the control the touch button feeds; for the
        // rest both names are the same.
        const char* key;
        InputAction* action;
    } cases[] = {
        {"<Gamepad>/buttonSouth", "<Keyboard>/space", &player.Jump()},
        {"<Gamepad>/buttonWest", "<Keyboard>/leftCtrl", &player.Hit()},
        {"<Keyboard>/q", "<Keyboard>/q", &player.Ultimate()},
        {"<Keyboard>/z", "<Keyboard>/z", &player.Ragdoll()},
        {"<Keyboard>/f", "<Keyboard>/f", &player.Build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        auto& button = Handle<OnScreenButton>(c.control);
        world.Frames(1);
        const Vector2 at = ScreenOf(button);
        ui().SetPointer(0, at, true);
        world.Frames(2);
        EXPECT_TRUE(c.action->IsPressed()) << "the touch presses it";
        Lift(at);
        world.Frames(1);
        // The action must be released here, or the check after the key press could pass on the
        // touch alone.
        EXPECT_FALSE(c.action->IsPressed());
        world.input().Press(c.key);
        world.Frames(1);
        EXPECT_TRUE(c.action->IsPressed()) << "the key presses it too";
        world.input().Release(c.key);
        world.Frames(1);
        // The next button is made at the same place on the pad, so this one has to be gone before
        // the pointer presses there again.
        Object::Destroy(button.gameObject());
        world.Frames(1);
    }
}

TEST_F(TouchFixture, TheOlderJumpButtonRaisesItsPressOnEachJumpOfItsOwnActions) {
    auto& touch = Handle<OnScreenButton>("<Gamepad>/buttonSouth");
    GameObject& widget = world.Create("JumpWidget");
    auto& jump = widget.AddComponent<JumpButton>();
    int pressed = 0;
    jump.OnPressed.Add([&] { ++pressed; });
    world.Frames(1);
    // A fatal check, as the rest of the test makes no sense without the older set of actions.
    ASSERT_NE(Controls::GameControls(), nullptr);
    EXPECT_NE(Controls::GameControls(), &Korvane::InputProvider::GameControls()) << "a second instance";
    const Vector2 at = ScreenOf(touch);
    ui().SetPointer(0, at, true);
    world.Frames(2);
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(jump.IsHolded());
    Lift(at);
    // Only the widget is disabled; the touch button stays on and is pressed again below, so the
    // unchanged count shows that the widget itself stopped listening.
    widget.SetActive(false);
    ui().SetPointer(0, at, true);
    world.Frames(2);
    EXPECT_EQ(pressed, 1) << "a disabled button does not listen";
}

} // namespace
