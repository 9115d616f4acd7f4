/*
 * Checks how control paths find controls, how device state changes from frame to frame, and how
 * actions react when devices come, go or are reset. State is queued through the InputInjector,
 * applied by advancing the TestWorld, and then read straight from the controls or through an
 * action with an ActionRecorder. The path and layout tests near the middle and the end work on
 * static tables and need no running world. The fixture's helpers look controls up by path at each
 * call, so they follow devices that are added or removed during a test.
 */
#include "engine/input/InputAction.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputLayout.h"
#include "engine/input/InputSystem.h"
#include "tests/support/ActionRecorder.h"
#include "tests/support/InputInjector.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testing::ActionRecorder;
using testing::InputInjector;
using testing::TestWorld;

class InputDeviceTest : public ::testing::Test {
protected:
    // Must stay ahead of the injector, as members are constructed in this order and destroyed in
    // reverse.
    TestWorld world;
    InputInjector input; // keyboard, mouse, gamepad, touch screen

    // Collects the full path of each control that matches, in the order the system returns them.
    // No match gives an empty list, so absent devices can be tested in the same way as present
    // ones.
    std::vector<std::string> Paths(std::string_view path) {
        std::vector<std::string> paths;
        for (InputControl* control : input.system().FindControls(path))
            paths.push_back(control->path());
        return paths;
    }
    // Dereferences the result without a check, so the path has to name a control that exists at
    // that moment. For paths that may match nothing, use Paths instead.
    Vector2 Read(std::string_view path) { return input.system().FindControl(path)->ReadVector2(); }
    float ReadFloat(std::string_view path) { return input.system().FindControl(path)->ReadFloat(); }
};

TEST_F(InputDeviceTest, ControlPathsNameTheControlsTheGameBindsTo) {
    using List = std::vector<std::string>;
    // Matching ignores case and returns the control's own spelling. An alternative name such as a
    // resolves to buttonSouth. A layout in angle brackets also covers the layouts derived from it,
    // so Pointer finds both the mouse and the touch screen, while a leading slash picks a device
    // by its name. A bare device path returns the device itself.
    const struct {
        const char* path;
        List expected;
    } cases[] = {
        {"<Keyboard>/w", {"/Keyboard/w"}},
        {"<Keyboard>/leftCtrl", {"/Keyboard/leftCtrl"}},
        {"<keyboard>/SPACE", {"/Keyboard/space"}},
        {"<Mouse>/scroll/up", {"/Mouse/scroll/up"}},
        {"<Mouse>/leftButton", {"/Mouse/leftButton"}},
        {"<Gamepad>/rightStick/y", {"/Gamepad/rightStick/y"}},
        {"<Gamepad>/a", {"/Gamepad/buttonSouth"}},
        {"<Gamepad>/buttonWest", {"/Gamepad/buttonWest"}},
        {"<Touchscreen>/touch0/position", {"/Touchscreen/touch0/position"}},
        {"<Touchscreen>/touch1/press", {"/Touchscreen/touch1/press"}},
        {"<Pointer>/position", {"/Mouse/position", "/Touchscreen/position"}},
        {"*/press", {"/Mouse/press", "/Touchscreen/press"}},
        {"/Gamepad/buttonNorth", {"/Gamepad/buttonNorth"}},
        {"<Gamepad>", {"/Gamepad"}},
        {"<Pen>/tip", {}},            // no pen attached
        {"<VirtualMouse>/delta", {}}, // no virtual mouse yet
        {"<Keyboard>/notAKey", {}},
    };
    for (auto& c : cases)
        EXPECT_EQ(Paths(c.path), c.expected) << c.path;

    // The wildcard covers the ten numbered slots in ascending order. The size is asserted first
    // because front and back need a list that is not empty.
    auto touches = Paths("<Touchscreen>/touch*/press");
    ASSERT_EQ(touches.size(), 10u);
    EXPECT_EQ(touches.front(), "/Touchscreen/touch0/press");
    EXPECT_EQ(touches.back(), "/Touchscreen/touch9/press");
}

TEST(InputControlPathTest, ValidationNamesWhyAPathCanNeverBind) {
    // A path is valid if some device could ever satisfy it, so a pen or an XR controller passes
    // without being attached. A device name after a slash can't be checked against a layout, so
    // its controls are accepted as they stand. The remaining rows fail at different stages:
    // syntax, layout name, or a control that the layout lacks.
    const struct {
        const char* path;
        const char* problem; // empty: the path is fine
    } cases[] = {
        {"<Keyboard>/w", ""},
        {"<XRController>/trigger", ""},
        {"<Pen>/tip", ""},
        {"<*>/position", ""},
        {"/AnyName/anything", ""},
        {"<Keyboard>/notAKey", "a Keyboard has no such control"},
        {"<Gamepad>/leftStick/z", "a Gamepad has no such control"},
        {"<SteeringWheel>/x", "no device layout is called 'SteeringWheel'"},
        {"Keyboard/w", "starts with '<Layout>' or '/Device'"},
        {"<Keyboard/w", "without a closing '>'"},
        {"<Keyboard>//w", "empty control name"},
        {"<Gamepad>/{Submit}", "'{Submit}' is not a control name"},
        {"", "empty"},
    };
    for (auto& c : cases) {
        auto problem = InputControlPath::Validate(c.path);
        // An empty text in the table stands for no problem at all, so the result must be empty
        // rather than hold an empty message.
        if (!*c.problem) {
            EXPECT_FALSE(problem) << c.path << ": " << problem.value_or("");
        } else {
            ASSERT_TRUE(problem) << c.path;
            // Looks for a fragment only, which leaves the rest of the message free to change. The
            // assertion above makes the dereference valid.
            EXPECT_NE(problem->find(c.problem), std::string::npos) << c.path << ": " << *problem;
        }
    }
}

TEST_F(InputDeviceTest, AnUnknownControlPathIsIgnoredWithAWarningNamingIt) {
    InputAction jump("Jump", InputActionType::Button);
    jump.AddBinding("<Keyboard>/spacebar");
    jump.AddBinding("<Keyboard>/space");
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "'<Keyboard>/spacebar'"));
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "action 'Jump'"));
    // One bad path gives exactly one warning, and it is logged when the binding is added. The
    // valid second binding logs nothing and still works.
    EXPECT_EQ(world.log().Count(LogLevel::Warning), 1);
    ActionRecorder rec(jump);
    jump.Enable();
    input.Press("<Keyboard>/space");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed");
}

TEST_F(InputDeviceTest, DerivedControlsFollowTheControlsTheyComeFrom) {
    // Each input feeds several derived controls. The stick's x of -0.5 reads as 0.5 on left and 0
    // on right, since a direction never goes negative. Either shift key drives shift and anyKey,
    // and a scroll of -240 appears as 240 on down.
    input.Move("<Gamepad>/leftStick", Vector2(-0.5f, 0.8f));
    input.Press("<Gamepad>/dpad/right");
    input.Press("<Keyboard>/rightShift");
    input.Scroll(Vector2(0, -240));
    world.Frames(1);
    const struct {
        const char* path;
        float value;
    } cases[] = {
        {"<Gamepad>/leftStick/up", 0.8f}, {"<Gamepad>/leftStick/down", 0}, {"<Gamepad>/leftStick/left", 0.5f},
        {"<Gamepad>/leftStick/right", 0}, {"<Gamepad>/dpad/x", 1},         {"<Gamepad>/dpad/y", 0},
        {"<Keyboard>/shift", 1},          {"<Keyboard>/ctrl", 0},          {"<Keyboard>/anyKey", 1},
        {"<Mouse>/scroll/down", 240}, // a wheel is not clamped
        {"<Mouse>/scroll/up", 0},
    };
    for (auto& c : cases)
        EXPECT_FLOAT_EQ(ReadFloat(c.path), c.value) << c.path;
    EXPECT_EQ(Read("<Gamepad>/dpad"), Vector2(1, 0));

    // Writing through a derived control reaches the leaves it reads.
    input.Move("<Gamepad>/dpad", Vector2(0, -1));
    // Writing the vector replaces the whole pad: down goes to 1, and right, pressed earlier and
    // never released, goes back to 0.
    world.Frames(1);
    EXPECT_FLOAT_EQ(ReadFloat("<Gamepad>/dpad/down"), 1);
    EXPECT_FLOAT_EQ(ReadFloat("<Gamepad>/dpad/right"), 0);
}

TEST_F(InputDeviceTest, DeltasAddUpWithinAFrameAndReturnToZeroTheFrameAfter) {
    // The two moves add up as (100, 50) + (10, -5) = (110, 45), which is the same as the distance
    // from the origin where the pointer started. Keeping only the last move would give (10, -5).
    // The two scrolls add up to 240 in the same way.
    input.MouseMove(Vector2(100, 50));
    input.MouseMove(Vector2(110, 45));
    input.Scroll(120);
    input.Scroll(120);
    world.Frames(1);
    EXPECT_EQ(Read("<Mouse>/position"), Vector2(110, 45));
    EXPECT_EQ(Read("<Mouse>/delta"), Vector2(110, 45));
    EXPECT_EQ(Read("<Mouse>/scroll"), Vector2(0, 240));

    input.MouseMove(Vector2(111, 45));
    world.Frames(1);
    EXPECT_EQ(Read("<Mouse>/delta"), Vector2(1, 0)) << "last frame's motion does not carry over";
    EXPECT_EQ(Read("<Mouse>/scroll"), Vector2(0, 0));

    // A frame without any event clears the delta, while the position is a lasting state and stays.
    world.Frames(1);
    EXPECT_EQ(Read("<Mouse>/delta"), Vector2(0, 0));
    EXPECT_EQ(Read("<Mouse>/position"), Vector2(111, 45));
}

TEST_F(InputDeviceTest, AValueActionOnADeltaStaysInProgressWhileMotionContinues) {
    InputAction look("Look", InputActionType::Value, "<Mouse>/delta");
    ActionRecorder rec(look);
    look.Enable();
    // Deltas fall back to zero between frames, but as long as each frame brings motion this must
    // not show up as a canceled and a new started. The values differ so that each frame counts as
    // a change.
    for (int i = 1; i <= 3; ++i) {
        input.MouseDelta(Vector2(static_cast<float>(i), 0));
        world.Frames(1);
    }
    // The first frame without motion is the one that ends the action, with a value of zero.
    world.Frames(1);
    EXPECT_EQ(rec.ValueTrace(), "started(1,0) performed(1,0) performed(2,0) performed(3,0) canceled(0,0)");
}

TEST_F(InputDeviceTest, TouchesTakeSlotsInOrderAndThePrimaryTouchIsTheFirstOne) {
    // The ids 40 and 41 only identify the fingers. Slots are handed out from the lowest free one,
    // so they become touch0 and touch1.
    input.TouchBegin(40, Vector2(10, 10));
    input.TouchBegin(41, Vector2(300, 200));
    world.Frames(1);
    EXPECT_EQ(ReadFloat("<Touchscreen>/touch0/press"), 1);
    EXPECT_EQ(ReadFloat("<Touchscreen>/touch1/press"), 1);
    EXPECT_EQ(Read("<Touchscreen>/touch1/position"), Vector2(300, 200));
    EXPECT_EQ(Read("<Touchscreen>/primaryTouch/position"), Vector2(10, 10));
    EXPECT_EQ(Read("<Touchscreen>/position"), Vector2(10, 10));

    // The delta is the step from the last position, (15 - 10, 8 - 10) = (5, -2), while
    // startPosition keeps the place where the finger first landed. The screen's own position and
    // delta mirror the primary touch.
    input.TouchMove(40, Vector2(15, 8));
    world.Frames(1);
    EXPECT_EQ(Read("<Touchscreen>/touch0/delta"), Vector2(5, -2));
    EXPECT_EQ(Read("<Touchscreen>/touch0/startPosition"), Vector2(10, 10));
    EXPECT_EQ(Read("<Touchscreen>/delta"), Vector2(5, -2));

    // The second finger is still down, yet the screen's press goes to 0: the primary role is not
    // passed on to a touch that is already in progress.
    input.TouchEnd(40);
    world.Frames(1);
    EXPECT_EQ(ReadFloat("<Touchscreen>/touch0/press"), 0);
    EXPECT_EQ(Read("<Touchscreen>/touch0/position"), Vector2(15, 8))
        << "a lifted finger keeps its last position";
    EXPECT_EQ(ReadFloat("<Touchscreen>/press"), 0);

    // A new finger takes the free first slot, and becomes primary as no touch is.
    input.TouchBegin(42, Vector2(50, 60));
    world.Frames(1);
    EXPECT_EQ(Read("<Touchscreen>/touch0/position"), Vector2(50, 60));
    EXPECT_EQ(ReadFloat("<Touchscreen>/touch1/press"), 1);
    EXPECT_EQ(Read("<Touchscreen>/primaryTouch/position"), Vector2(50, 60));
    // Reusing a slot must not blur which finger is which, so the newcomer's id has to differ from
    // that of the touch still held.
    EXPECT_NE(ReadFloat("<Touchscreen>/touch0/touchId"), ReadFloat("<Touchscreen>/touch1/touchId"));
}

TEST_F(InputDeviceTest, ADeviceAttachedLaterIsBoundAndOneRemovedCancelsWhatItDrove) {
    // The injector starts out with a gamepad. Its removal takes effect when the frame runs, so the
    // check comes after it.
    input.RemoveDevice("Gamepad");
    world.Frames(1);
    ASSERT_EQ(input.system().GetDevice("Gamepad"), nullptr);

    InputAction jump("Jump", InputActionType::Button);
    jump.AddBinding("<Keyboard>/space");
    jump.AddBinding("<Gamepad>/buttonSouth");
    ActionRecorder rec(jump);
    jump.Enable();
    // The gamepad binding is kept but resolves to nothing, so only the space key is counted.
    EXPECT_EQ(jump.controls().size(), 1u);

    // The action is already enabled when the pad appears. Its second binding has to pick up the
    // new button without being added again.
    InputDevice& pad = input.AddDevice("Gamepad");
    input.Press("<Gamepad>/buttonSouth");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed");

    // The button is still down when its device goes away. The action must be canceled rather than
    // stay pressed with no control left to release it. The reference to the pad must not be used
    // after this.
    input.system().RemoveDevice(pad);
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed canceled");
    EXPECT_EQ(jump.controls().size(), 1u);

    // Two of a kind: both bind, and get distinct names.
    InputDevice& first = input.AddDevice("Gamepad");
    InputDevice& second = input.AddDevice("Gamepad");
    EXPECT_NE(first.name(), second.name());
    // Addresses the second pad by its device name, because the layout path would match both pads.
    input.Press(fmt::format("/{}/buttonSouth", second.name()));
    world.Frames(1);
    EXPECT_EQ(jump.activeControl()->path(), fmt::format("/{}/buttonSouth", second.name()));
}

TEST_F(InputDeviceTest, StateQueuedBeforeARemovalIsAppliedFirst) {
    InputAction move("Move", InputActionType::PassThrough, "<Gamepad>/leftStick");
    ActionRecorder rec(move);
    move.Enable();
    // The stick motion and the removal are handled in the order queued, so the action still
    // reports the motion although the device is gone by the end of the frame. The removal itself
    // adds no further performed.
    input.Move("<Gamepad>/leftStick", Vector2(1, 0));
    input.RemoveDevice("Gamepad");
    world.Frames(1);
    EXPECT_EQ(rec.ValueTrace(), "performed(1,0)");
    EXPECT_TRUE(move.controls().empty());
}

TEST_F(InputDeviceTest, AResetReleasesKeysButKeepsThePointerWhereItIs) {
    InputAction fire("Fire", InputActionType::Button, "<Keyboard>/leftCtrl");
    ActionRecorder rec(fire);
    fire.Enable();
    input.Press("<Keyboard>/leftCtrl");
    input.MouseMove(Vector2(5, 6));
    input.Press("<Mouse>/rightButton");
    world.Frames(1);
    // Resets are queued like any other state and applied by the next frame. Buttons and keys
    // return to rest, which cancels the action, but the pointer position is kept, as a jump to the
    // origin would look like real motion.
    input.system().QueueReset(*input.system().GetDevice("Keyboard"));
    input.system().QueueReset(*input.system().GetDevice("Mouse"));
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed canceled");
    EXPECT_FLOAT_EQ(ReadFloat("<Mouse>/rightButton"), 0);
    EXPECT_EQ(Read("<Mouse>/position"), Vector2(5, 6));
}

TEST(InputLayoutTest, EveryLayoutBuildsAndKeyNamesAreUnique) {
    // Runs over the registered layout names, so a newly registered layout is covered without
    // changing the test.
    for (const std::string& name : InputLayouts::Names()) {
        const InputDevice* prototype = InputLayouts::Prototype(name);
        ASSERT_NE(prototype, nullptr) << name;
        for (auto& control : prototype->controls()) {
            for (InputControl* child : control->children()) {
                // Each child matches its own name once, so the count has to be exactly 1. A result
                // of 2 means that a sibling answers to the same name, and a path using it would no
                // longer be unique.
                int same = 0;
                for (InputControl* other : control->children())
                    same += other->MatchesName(child->name()) ? 1 : 0;
                EXPECT_EQ(same, 1) << name << ": " << child->path() << " is not unique among its siblings";
            }
        }
    }
    // The lineage starts with the layout itself and goes on to its base, spelled as registered
    // even though the lookup was in lower case.
    EXPECT_EQ(InputLayouts::Lineage("mouse"), (std::vector<std::string>{"Mouse", "Pointer"}));
}

} // namespace
} // namespace engine
