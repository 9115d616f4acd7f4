/*
 * Drives input actions through simulated devices and checks which callbacks they fire, in what
 * order and with what values. A typical test builds an action, attaches an ActionRecorder, enables
 * the action, queues device state through the InputInjector and then advances the TestWorld.
 * Queued state reaches the action only when a frame runs, so expectations on callbacks follow a
 * Frames or Seconds call, except where enabling or disabling itself is under test. Recorder traces
 * accumulate until cleared, which is why later expectations repeat the earlier callbacks. Table
 * tests that need untouched devices for each case build their own world and injector inside the
 * loop.
 */
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "tests/support/ActionRecorder.h"
#include "tests/support/InputInjector.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <memory>

namespace engine {
namespace {

using testing::ActionRecorder;
using testing::InputInjector;
using testing::TestWorld;

// Gives each test a fresh world and a fresh set of devices, so no held key or log entry passes
// from one test to the next.
class InputActionTest : public ::testing::Test {
protected:
    // Declared before the injector, so it is constructed first and destroyed last; swapping the
    // two members would reverse both orders.
    TestWorld world;
    InputInjector input;
};

// ---------------------------------------------------------------------------------
// The value rules of the three action types

TEST_F(InputActionTest, ButtonIsPerformedOnPressAndCanceledOnReleaseOfTheLastHeldControl) {
    InputAction jump("Jump", InputActionType::Button);
    jump.AddBinding("<Keyboard>/space");
    jump.AddBinding("<Gamepad>/buttonSouth");
    ActionRecorder rec(jump);
    jump.Enable();

    // The press is only queued here. The frame that follows applies it, and a button without an
    // interaction then runs through started and performed in one update.
    input.Press("<Keyboard>/space");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed");
    EXPECT_EQ(jump.phase(), InputActionPhase::Performed);
    EXPECT_TRUE(jump.IsPressed());
    EXPECT_TRUE(jump.IsInProgress());
    EXPECT_TRUE(jump.WasPressedThisFrame());
    EXPECT_TRUE(jump.WasPerformedThisFrame());
    EXPECT_FLOAT_EQ(jump.ReadValue<float>(), 1.0f);

    // A frame without new input separates the two kinds of query: the ThisFrame ones drop back to
    // false, while IsPressed follows the held state and stays true.
    world.Frames(1);
    EXPECT_FALSE(jump.WasPressedThisFrame());
    EXPECT_FALSE(jump.WasPerformedThisFrame());
    EXPECT_TRUE(jump.IsPressed());

    // A second control pressed and the first released: the action stays held, no new callbacks.
    input.Press("<Gamepad>/buttonSouth");
    world.Frames(1);
    input.Release("<Keyboard>/space");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed");
    EXPECT_EQ(jump.activeControl()->path(), "/Gamepad/buttonSouth");

    // With space already up, this is the last held control, so its release cancels the action.
    // Afterwards the phase reads Waiting, because Canceled lasts only for the duration of the
    // callback.
    input.Release("<Gamepad>/buttonSouth");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed canceled");
    EXPECT_EQ(jump.phase(), InputActionPhase::Waiting);
    EXPECT_FALSE(jump.IsPressed());
    EXPECT_TRUE(jump.WasReleasedThisFrame());
    EXPECT_FLOAT_EQ(jump.ReadValue<float>(), 0.0f);
}

TEST_F(InputActionTest, AnalogButtonReleasesBelowThreeQuartersOfItsPressPoint) {
    InputAction fire("Fire", InputActionType::Button, "<Gamepad>/rightTrigger");
    ActionRecorder rec(fire);
    fire.Enable();
    // The same trigger value of 0.4 gives two different results, depending on where it comes from.
    // On the way up it is below the press point and does nothing; on the way down it is still
    // above the release threshold and keeps the button held. With a press point of 0.5, for
    // instance, the threshold would be 0.375, which lies between the last two steps.
    const struct {
        float trigger;
        const char* trace;
    } steps[] = {{0.4f, ""},
                 {0.6f, "started performed"},
                 {0.4f, "started performed"},
                 {0.3f, "started performed canceled"}};
    // The steps share one action and build on each other, so their order matters and each expected
    // trace holds everything recorded so far.
    for (auto& step : steps) {
        input.Set("<Gamepad>/rightTrigger", step.trigger);
        world.Frames(1);
        EXPECT_EQ(rec.Trace(), step.trace) << "trigger at " << step.trigger;
    }
}

TEST_F(InputActionTest, ValueFollowsTheMostActuatedControlAndReportsEachChange) {
    InputAction aim("Aim", InputActionType::Value);
    aim.AddBinding("<Gamepad>/leftStick/x");
    aim.AddBinding("<Gamepad>/rightStick/x");
    ActionRecorder rec(aim);
    aim.Enable();

    // Each row changes one stick and leaves the other where it was. Magnitude decides, not sign:
    // -0.6 beats 0.3, and a later 0.5 on the left stick loses to it. That 0.5 is not forgotten,
    // though: when the right stick returns to zero, the action reports 0.5 without the left stick
    // having moved in that frame. Only when both rest is the action canceled.
    const struct {
        const char* path;
        float value;
        const char* added; // callbacks this step adds
        float reads;
    } steps[] = {
        {"<Gamepad>/leftStick/x", 0.3f, "started(0.3) performed(0.3)", 0.3f},
        {"<Gamepad>/rightStick/x", -0.6f, "performed(-0.6)", -0.6f}, // larger magnitude takes over
        {"<Gamepad>/leftStick/x", 0.5f, "", -0.6f},                  // still weaker: ignored
        {"<Gamepad>/rightStick/x", -0.7f, "performed(-0.7)", -0.7f},
        {"<Gamepad>/rightStick/x", 0.0f, "performed(0.5)", 0.5f}, // back to the other stick
        {"<Gamepad>/leftStick/x", 0.0f, "canceled(0)", 0.0f},
    };
    // Grows along with the recorder's trace, so a callback too many in a silent step makes the
    // comparison fail in that very step.
    std::string expected;
    for (auto& step : steps) {
        input.Set(step.path, step.value);
        world.Frames(1);
        // A step that adds nothing must not add a separator either, or the expected text would end
        // in a stray space.
        if (*step.added) {
            if (!expected.empty()) expected += ' ';
            expected += step.added;
        }
        EXPECT_EQ(rec.ValueTrace(), expected) << step.path << " = " << step.value;
        EXPECT_FLOAT_EQ(aim.ReadValue<float>(), step.reads);
    }
}

TEST_F(InputActionTest, PassThroughReportsEveryChangeOfEveryControlWithoutChoosing) {
    InputAction look("Look", InputActionType::PassThrough);
    look.AddBinding("<Gamepad>/leftStick/x");
    look.AddBinding("<Gamepad>/rightStick/x");
    ActionRecorder rec(look);
    look.Enable();

    // Each change arrives in a frame of its own here, so the three entries below stand for three
    // separate updates.
    input.Set("<Gamepad>/leftStick/x", 0.8f);
    world.Frames(1);
    input.Set("<Gamepad>/rightStick/x", 0.1f); // weaker, still reported
    world.Frames(1);
    input.Set("<Gamepad>/leftStick/x", 0.0f); // back to rest is a change like any other
    world.Frames(1);
    EXPECT_EQ(rec.ValueTrace(), "performed(0.8) performed(0.1) performed(0)");
    // A pass-through action has no started or canceled callbacks, and its phase remains Performed
    // even though the last value reported was zero.
    EXPECT_EQ(look.phase(), InputActionPhase::Performed);
    EXPECT_FLOAT_EQ(look.ReadValue<float>(), 0.0f); // the control that changed last
    EXPECT_EQ(rec.calls()[1].control, "/Gamepad/rightStick/x");

    // Two controls changing in one frame are both reported, in the order they changed.
    input.Set("<Gamepad>/rightStick/x", 0.4f);
    // The right stick is queued first and is reported first, although the left one was bound
    // first: the order of changes counts, not the order of bindings.
    input.Set("<Gamepad>/leftStick/x", 0.2f);
    world.Frames(1);
    EXPECT_EQ(rec.ValueTrace(), "performed(0.8) performed(0.1) performed(0) performed(0.4) performed(0.2)");
}

TEST_F(InputActionTest, PressAndReleaseWithinOneFrameAreBothSeen) {
    InputAction jump("Jump", InputActionType::Button, "<Keyboard>/space");
    ActionRecorder rec(jump);
    jump.Enable();
    // Both events are queued before a single frame runs. Comparing only the key's state before and
    // after that frame would show no change, so the trace proves that each queued event is handled
    // in turn.
    input.Press("<Keyboard>/space");
    input.Release("<Keyboard>/space");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed canceled");
    EXPECT_TRUE(jump.WasPressedThisFrame());
    EXPECT_TRUE(jump.WasReleasedThisFrame());
    EXPECT_TRUE(jump.WasPerformedThisFrame());
    // The level query reflects the end of the frame, when the key is up again, even though all
    // three ThisFrame queries are true.
    EXPECT_FALSE(jump.IsPressed());
}

// ---------------------------------------------------------------------------------
// Enabling

TEST_F(InputActionTest, InitialStateCheckReportsAControlHeldWhenTheActionIsEnabled) {
    // With the check on, a control that is already down counts as if it had just been pressed; a
    // pass-through action reports that as a lone performed. With the check off, the held key goes
    // unnoticed, even by a Value action, whose default is on.
    const struct {
        InputActionType type;
        bool check;
        const char* trace;
    } cases[] = {
        {InputActionType::Value, true, "started performed"},
        {InputActionType::Button, true, "started performed"},
        {InputActionType::PassThrough, true, "performed"},
        {InputActionType::Button, false, ""},
        {InputActionType::Value, false, ""},
    };
    // Pressed once and never released, so the key is already down when each action in the loop is
    // created. The actions live for one iteration, which keeps the cases independent of each
    // other.
    input.Press("<Keyboard>/w");
    world.Frames(1);
    for (auto& c : cases) {
        InputAction action("Held", c.type, "<Keyboard>/w");
        action.SetInitialStateCheck(c.check);
        ActionRecorder rec(action);
        action.Enable();
        // Enabling fires nothing by itself, so code that enables an action can still attach its
        // callbacks before the next frame.
        EXPECT_EQ(rec.Trace(), "") << "reported only at the next input phase";
        world.Frames(1);
        EXPECT_EQ(rec.Trace(), c.trace) << ToString(c.type) << " check " << c.check;
    }
}

TEST_F(InputActionTest, ValueActionsCheckTheirInitialStateByDefault) {
    // Only the Value type checks by default. A button that did so would fire at once for a key
    // pressed before the action was enabled.
    EXPECT_TRUE(InputAction("a", InputActionType::Value).initialStateCheck());
    EXPECT_FALSE(InputAction("b", InputActionType::Button).initialStateCheck());
    EXPECT_FALSE(InputAction("c", InputActionType::PassThrough).initialStateCheck());
}

TEST_F(InputActionTest, AButtonHeldWithoutTheCheckActsOnlyOnTheNextPress) {
    input.Press("<Keyboard>/space");
    world.Frames(1);
    InputAction jump("Jump", InputActionType::Button, "<Keyboard>/space");
    ActionRecorder rec(jump);
    jump.Enable();
    // Two idle frames show that the held key is not picked up late. As the action never started,
    // the release that follows must not produce a canceled either.
    world.Frames(2);
    input.Release("<Keyboard>/space");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "");
    input.Press("<Keyboard>/space");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed");
}

// The mouse's fire binding rests while the pointer serves the interface; the click that
// captures the pointer again (it wakes the group in the same frame) must not fire, the
// next one does. Resting again drops a wake that has not happened yet.
TEST_F(InputActionTest, AGroupWakesAfterTheNextInputPhaseSoThePressThatWokeItFiresNothing) {
    InputAction hit("Hit", InputActionType::Button);
    // The fourth argument puts this binding into the group KM, while the keyboard binding belongs
    // to none. Resting the group therefore silences the mouse button and leaves the key working.
    hit.AddBinding("<Mouse>/leftButton", {}, {}, ";KM");
    hit.AddBinding("<Keyboard>/leftCtrl");
    ActionRecorder rec(hit);
    hit.Enable();
    InputSystem& system = input.system();
    system.SetGroupResting("KM", true);
    world.Frames(1);

    // Both orders of waking and pressing have to end the same way, since the two calls fall into
    // the same frame and nothing runs between them.
    const struct {
        const char* name;
        bool wakeFirst; // woken before the press is queued, or after it (as the window does)
    } cases[] = {{"woken, then the press", true}, {"the press, then woken", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.Clear();
        if (c.wakeFirst) system.SetGroupResting("KM", false);
        input.Press("<Mouse>/leftButton");
        if (!c.wakeFirst) system.SetGroupResting("KM", false);
        world.Frames(1);
        // By the end of the frame the group is awake, yet the press handled in that frame had no
        // effect. The wake takes hold after the input phase, so the button is physically down
        // while the action does not count it as pressed.
        EXPECT_FALSE(system.IsGroupResting("KM"));
        EXPECT_FALSE(hit.IsPressed());
        input.Release("<Mouse>/leftButton");
        world.Frames(1);
        // The release of the ignored press is silent too: an action that never started has nothing
        // to cancel.
        EXPECT_EQ(rec.Trace(), "");
        input.Press("<Mouse>/leftButton");
        world.Frames(1);
        EXPECT_EQ(rec.Trace(), "started performed") << "the next click fires";
        // Restores the starting state for the next case, with the button up and the group at rest.
        // Whatever this records is wiped by the Clear at the top of the loop.
        input.Release("<Mouse>/leftButton");
        system.SetGroupResting("KM", true);
        world.Frames(1);
    }

    // Woken and put to rest again before any input phase: it stays at rest.
    rec.Clear();
    // The second call has to withdraw the pending wake as well as set the group to rest. If the
    // wake stayed pending, the next frame would wake the group and the click after it would fire.
    system.SetGroupResting("KM", false);
    system.SetGroupResting("KM", true);
    world.Frames(1);
    input.Press("<Mouse>/leftButton");
    world.Frames(1);
    EXPECT_TRUE(system.IsGroupResting("KM"));
    EXPECT_EQ(rec.Trace(), "");
    input.Press("<Keyboard>/leftCtrl");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed") << "bindings without the group stay";
}

TEST_F(InputActionTest, DisableCancelsAnActionInProgressAndStopsUpdatingIt) {
    InputAction jump("Jump", InputActionType::Button, "<Keyboard>/space");
    std::vector<InputActionPhase> phasesSeen;
    // Notes the phase as seen from inside the callback, where it must read Canceled, although the
    // action is Disabled as soon as Disable returns.
    jump.canceled.Add([&](InputAction::CallbackContext& c) { phasesSeen.push_back(c.action().phase()); });
    ActionRecorder rec(jump);
    jump.Enable();
    input.Press("<Keyboard>/space");
    world.Frames(1);

    // No frame runs between this call and the checks: Disable fires the canceled callback before
    // it returns.
    jump.Disable();
    EXPECT_EQ(rec.Trace(), "started performed canceled");
    EXPECT_EQ(phasesSeen, std::vector{InputActionPhase::Canceled});
    EXPECT_EQ(jump.phase(), InputActionPhase::Disabled);
    EXPECT_FALSE(jump.IsPressed());

    // A full release and press while disabled leaves the trace as it was, so the action is really
    // detached from the key and does not just hold its callbacks back.
    input.Release("<Keyboard>/space");
    world.Frames(1);
    input.Press("<Keyboard>/space");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed canceled");

    // The key is still down from the press above, but a button does not check its initial state by
    // default, so the action begins in Waiting.
    jump.Enable();
    EXPECT_EQ(jump.phase(), InputActionPhase::Waiting);
}

// ---------------------------------------------------------------------------------
// Composites

TEST(InputActionTableTest, TwoDVectorCompositeModes) {
    // Opposite keys cancel out: left, down and right together leave (0, -1). The default mode
    // scales a diagonal to length one, 1 / sqrt(2) = 0.7071 on each axis, while the two rows with
    // a mode keep the full 1 on both. The mode can be written as a number or as a name.
    const struct {
        const char* composite;
        std::vector<const char*> held;
        Vector2 expected;
    } cases[] = {
        {"2DVector", {"w"}, {0, 1}},
        {"2DVector", {"w", "d"}, {0.70710677f, 0.70710677f}}, // digital, normalised by default
        {"2DVector", {"w", "s"}, {0, 0}},
        {"2DVector", {"a", "s", "d"}, {0, -1}},
        {"2DVector(mode=2)", {"w", "d"}, {1, 1}},
        {"2DVector(mode=Digital)", {"a", "s"}, {-1, -1}},
    };
    for (auto& c : cases) {
        // A new world and injector for each case, because keys pressed in one case are never
        // released and would otherwise add to the next one.
        TestWorld localWorld;
        InputInjector localInput;
        InputAction move("Move", InputActionType::Value, {}, {}, {}, "Vector2");
        move.AddCompositeBinding(c.composite)
            .With("up", "<Keyboard>/w")
            .With("down", "<Keyboard>/s")
            .With("left", "<Keyboard>/a")
            .With("right", "<Keyboard>/d");
        move.Enable();
        for (const char* key : c.held)
            localInput.Press(std::string("<Keyboard>/") + key);
        localWorld.Frames(1);
        Vector2 value = move.ReadValue<Vector2>();
        EXPECT_NEAR(value.x, c.expected.x, 1e-5f) << c.composite << " with " << c.held.size() << " keys";
        EXPECT_NEAR(value.y, c.expected.y, 1e-5f) << c.composite << " with " << c.held.size() << " keys";
    }
}

TEST_F(InputActionTest, AnalogTwoDVectorUsesThePartValues) {
    InputAction move("Move", InputActionType::Value, {}, {}, {}, "Vector2");
    // Only two of the four directions are bound; the missing ones count as zero. Mode 0 keeps how
    // far each trigger is pulled, so right at 0.5 and up at 0.25 give (0.5, 0.25), with no scaling
    // to unit length.
    move.AddCompositeBinding("2DVector(mode=0)")
        .With("up", "<Gamepad>/rightTrigger")
        .With("right", "<Gamepad>/leftTrigger");
    move.Enable();
    input.Set("<Gamepad>/rightTrigger", 0.25f);
    input.Set("<Gamepad>/leftTrigger", 0.5f);
    world.Frames(1);
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2(0.5f, 0.25f));
}

TEST(InputActionTableTest, OneDAxisComposite) {
    // A single held side yields its own end of the range, -1 and 1 unless minValue and maxValue
    // say otherwise. With both held, whichSideWins decides, again as a number or a name, and the
    // default gives 0. With a range of 0 to 10 the negative key yields 0, which can't be told
    // apart from rest by value.
    const struct {
        const char* composite;
        std::vector<const char*> held;
        float expected;
    } cases[] = {
        {"1DAxis", {"q"}, -1},
        {"1DAxis", {"e"}, 1},
        {"1DAxis", {"q", "e"}, 0}, // neither side wins
        {"1DAxis(whichSideWins=1)", {"q", "e"}, 1},
        {"1DAxis(whichSideWins=Negative)", {"q", "e"}, -1},
        {"1DAxis(minValue=0,maxValue=10)", {"e"}, 10},
        {"1DAxis(minValue=0,maxValue=10)", {"q"}, 0},
    };
    for (auto& c : cases) {
        TestWorld localWorld;
        InputInjector localInput;
        InputAction rotate("Rotate", InputActionType::Value, {}, {}, {}, "Axis");
        rotate.AddCompositeBinding(c.composite)
            .With("negative", "<Keyboard>/q")
            .With("positive", "<Keyboard>/e");
        // A value no case can produce, so a callback that never came is not mistaken for a
        // reported result.
        float performed = -99;
        rotate.performed.Add([&](InputAction::CallbackContext& ctx) { performed = ctx.ReadValue<float>(); });
        rotate.Enable();
        for (const char* key : c.held)
            localInput.Press(std::string("<Keyboard>/") + key);
        localWorld.Frames(1);
        EXPECT_FLOAT_EQ(rotate.ReadValue<float>(), c.expected) << c.composite << " with " << c.held.size();
        // A composite that ends at zero need not perform at all, so for those rows only the value
        // read from the action is checked.
        if (c.expected != 0) {
            EXPECT_FLOAT_EQ(performed, c.expected) << c.composite;
        }
    }
}

TEST_F(InputActionTest, CompositeWarnsAboutAnUnknownKindAndAnUnknownPart) {
    InputAction action("Odd", InputActionType::Value);
    // Both mistakes are reported while the bindings are being added, before the action is enabled.
    // Chaining With onto an unknown composite is allowed and has no effect.
    action.AddCompositeBinding("3DVector").With("up", "<Keyboard>/w");
    action.AddCompositeBinding("2DVector").With("forward", "<Keyboard>/w");
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "Unknown composite '3DVector'"));
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "has no part 'forward'"));
    action.Enable();
    // The key named by both faulty bindings is pressed, and the action stays in Waiting: a part
    // that was rejected doesn't fall back to a plain binding.
    input.Press("<Keyboard>/w");
    world.Frames(1);
    EXPECT_EQ(action.phase(), InputActionPhase::Waiting);
}

// ---------------------------------------------------------------------------------
// Processors

TEST(InputProcessorTest, ProcessorsApplyInTheOrderWritten) {
    // Deadzones rescale what lies between min and max and keep the sign: -0.4 with 0.2 to 0.6
    // gives (0.4 - 0.2) / 0.4 = 0.5, so -0.5. The stick version does the same with the length,
    // (0.6 - 0.2) / 0.8 = 0.5. A zero point inside the range makes Normalize return -1 to 1, so -5
    // in -10 to 10 becomes -0.5. The two Invert and Clamp rows show that order matters: 0.5
    // inverted first is clamped to 0, clamped first it ends as -0.5.
    const struct {
        const char* processors;
        InputValue in;
        InputValue out;
    } cases[] = {
        {"Scale(factor=10)", InputValue::Float(0.5f), InputValue::Float(5)},
        {"Scale(factor=10)", InputValue::Vector({1, -2}), InputValue::Vector({10, -20})},
        {"ScaleVector2(x=1.5,y=2)", InputValue::Vector({2, 2}), InputValue::Vector({3, 4})},
        {"Invert", InputValue::Float(0.25f), InputValue::Float(-0.25f)},
        {"InvertVector2(invertX=false)", InputValue::Vector({1, 1}), InputValue::Vector({1, -1})},
        {"Normalize(min=0,max=10)", InputValue::Float(2.5f), InputValue::Float(0.25f)},
        {"Normalize(min=-10,max=10,zero=0)", InputValue::Float(-5), InputValue::Float(-0.5f)},
        {"Normalize", InputValue::Vector({3, 4}), InputValue::Vector({0.6f, 0.8f})},
        {"NormalizeVector2", InputValue::Vector({0, -9}), InputValue::Vector({0, -1})},
        {"Clamp(min=0,max=0.5)", InputValue::Float(0.8f), InputValue::Float(0.5f)},
        {"AxisDeadzone", InputValue::Float(0.1f), InputValue::Float(0)},
        {"AxisDeadzone(min=0.2,max=0.6)", InputValue::Float(-0.4f), InputValue::Float(-0.5f)},
        {"StickDeadzone(min=0.2,max=1)", InputValue::Vector({0.6f, 0}), InputValue::Vector({0.5f, 0})},
        {"StickDeadzone", InputValue::Vector({0.1f, 0.05f}), InputValue::Vector({0, 0})},
        {"Invert,Clamp(min=0,max=1)", InputValue::Float(0.5f), InputValue::Float(0)},
        {"Clamp(min=0,max=1),Invert", InputValue::Float(0.5f), InputValue::Float(-0.5f)},
        {" Scale ( factor = 2 ) , Invert ", InputValue::Float(1), InputValue::Float(-2)},
    };
    for (auto& c : cases) {
        auto list = InputProcessor::ParseList(c.processors, "the test");
        InputValue out = InputProcessor::ApplyAll(list, c.in);
        // The number of dimensions must survive as well, or a scalar turned into a vector with y =
        // 0 would pass the two comparisons below.
        EXPECT_EQ(out.dimensions, c.out.dimensions) << c.processors;
        EXPECT_NEAR(out.value.x, c.out.value.x, 1e-5f) << c.processors;
        EXPECT_NEAR(out.value.y, c.out.value.y, 1e-5f) << c.processors;
    }
}

TEST_F(InputActionTest, UnknownProcessorsAndParametersAreWarnedAboutAndSkipped) {
    InputAction action("Axis", InputActionType::Value);
    // Each bad piece is dropped on its own: Scale keeps its factor without the offset, and Invert
    // still runs after the unknown name. An input of 0.25 thus becomes 0.5 and then -0.5, the
    // value read at the end.
    action.AddBinding("<Gamepad>/leftStick/x", {}, "Scale(factor=2,offset=1),Wobble,Invert");
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "Unknown input processor 'Wobble'"));
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "'offset=1'"));
    // The closing parenthesis is missing on purpose. The warning has to quote both the text and
    // the binding, since an action can have many bindings with processors.
    action.AddBinding("<Gamepad>/rightStick/x", {}, "Scale(factor=2");
    EXPECT_TRUE(
        world.log().Contains(LogLevel::Warning, "'Scale(factor=2' of binding '<Gamepad>/rightStick/x'"));
    action.Enable();
    input.Set("<Gamepad>/leftStick/x", 0.25f);
    world.Frames(1);
    EXPECT_FLOAT_EQ(action.ReadValue<float>(), -0.5f);
}

TEST_F(InputActionTest, ActionProcessorsFollowBindingProcessors) {
    // The clamp belongs to the action and the scale to the binding. Scaling first gives 0.5 * 10 =
    // 5, clamped to 1; the other way round, 0.5 would pass the clamp unchanged and end as 5.
    InputAction action("Axis", InputActionType::Value, {}, {}, "Clamp(min=-1,max=1)");
    action.AddBinding("<Gamepad>/leftStick/x", {}, "Scale(factor=10)");
    float reported = 0;
    action.performed.Add([&](InputAction::CallbackContext& c) { reported = c.ReadValue<float>(); });
    action.Enable();
    input.Set("<Gamepad>/leftStick/x", 0.5f);
    world.Frames(1);
    EXPECT_FLOAT_EQ(action.ReadValue<float>(), 1.0f);
    // The callback has to see the same processed value as a direct read, not the raw one or one
    // that went through half of the chain.
    EXPECT_FLOAT_EQ(reported, 1.0f);
}

TEST_F(InputActionTest, DeltaTimeScaleUsesTheFrameTimeOfTheReader) {
    InputAction look("Look", InputActionType::Value, {}, {}, {}, "Vector2");
    look.AddBinding("<Gamepad>/rightStick", {}, "DeltaTimeScale");
    look.Enable();
    input.Move("<Gamepad>/rightStick", Vector2(1, -0.5f));
    // The stick is moved once, before the loop, so the second frame brings no new input. Its
    // result still changes from (0.02, -0.01) to (0.05, -0.025), which means the scaling happens
    // when the value is read and is not stored with the event.
    for (float frameTime : {0.02f, 0.05f}) {
        world.Frames(1, frameTime);
        EXPECT_EQ(look.ReadValue<Vector2>(), Vector2(frameTime, -0.5f * frameTime)) << frameTime;
    }
}

// ---------------------------------------------------------------------------------
// The tap interaction

TEST(InputActionTableTest, TapIsPerformedOnlyForAReleaseWithinItsDuration) {
    // The first two rows bracket the default duration between 0.1 and 0.5 seconds. The other two
    // shift the limit to either side of the same hold times and so reverse the outcome.
    const struct {
        const char* interactions;
        float hold;
        const char* trace;
    } cases[] = {
        {"Tap", 0.1f, "started performed"},
        {"Tap", 0.5f, "started canceled"},
        {"Tap(duration=0.6)", 0.5f, "started performed"},
        {"Tap(duration=0.05)", 0.1f, "started canceled"},
    };
    for (auto& c : cases) {
        TestWorld localWorld;
        InputInjector localInput;
        InputAction click("Click", InputActionType::Button);
        click.AddBinding("<Mouse>/leftButton", c.interactions);
        ActionRecorder rec(click);
        click.Enable();
        localInput.Press("<Mouse>/leftButton");
        localWorld.Frames(1);
        // The press alone only starts the action, because whether it is a tap is not known until
        // the button is released or the time runs out.
        EXPECT_EQ(rec.Trace(), "started");
        EXPECT_TRUE(click.IsInProgress());
        localWorld.Seconds(c.hold);
        localInput.Release("<Mouse>/leftButton");
        localWorld.Frames(1);
        EXPECT_EQ(rec.Trace(), c.trace) << c.interactions << " held " << c.hold;
        // Both outcomes end in Waiting. A successful tap adds no canceled after its performed, so
        // listeners can't count on a canceled for every started.
        EXPECT_EQ(click.phase(), InputActionPhase::Waiting);
    }
}

TEST_F(InputActionTest, ATapHeldTooLongIsCanceledWhileHeldAndTheNextTapStillWorks) {
    InputAction click("Click", InputActionType::Button);
    click.AddBinding("<Mouse>/leftButton", "Tap");
    ActionRecorder rec(click);
    click.Enable();
    input.Press("<Mouse>/leftButton");
    world.Frames(1);
    // Just past the default duration and with the button still down: the timeout alone cancels the
    // action, with no event from the device. The times checked below put that limit at 0.2
    // seconds, with some tolerance.
    world.Seconds(0.25f);
    EXPECT_EQ(rec.Trace(), "started canceled");
    EXPECT_NEAR(rec.last().time - rec.calls().front().time, 0.2, 0.02);
    world.Seconds(0.5f);
    // The late release must stay silent, as the attempt was already canceled.
    input.Release("<Mouse>/leftButton");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started canceled");

    // A hold of three frames is well within the duration. It shows that the timed-out attempt left
    // nothing behind that could spoil the next one.
    input.Press("<Mouse>/leftButton");
    world.Frames(3);
    input.Release("<Mouse>/leftButton");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started canceled started performed");
    EXPECT_TRUE(click.WasPerformedThisFrame());
    EXPECT_EQ(rec.last().control, "/Mouse/leftButton");
}

TEST_F(InputActionTest, APressOfATapBindingWhileAnotherBindingHoldsTheActionIsNoTap) {
    InputAction click("Click", InputActionType::Button);
    click.AddBinding("<Mouse>/leftButton", "Tap");
    click.AddBinding("<Touchscreen>/touch0/press");
    ActionRecorder rec(click);
    click.Enable();
    // The touch binding has no interaction, so it performs at once and holds the action. The mouse
    // press that follows finds the action already in use.
    input.TouchBegin(1, Vector2(5, 5));
    world.Frames(1);
    input.Press("<Mouse>/leftButton");
    world.Frames(2);
    input.TouchEnd(1);
    // Lifting the finger cancels the action although the mouse button is still down, so a press on
    // the tap binding does not keep the action held.
    world.Frames(1);
    input.Release("<Mouse>/leftButton"); // quick enough for a tap, but it began while held
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed canceled");

    // Once everything is released, the same button taps normally again, so only the press that
    // began during the hold was ruled out.
    input.Press("<Mouse>/leftButton");
    world.Frames(2);
    input.Release("<Mouse>/leftButton");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed canceled started performed");
}

TEST_F(InputActionTest, UnknownInteractionIsWarnedAboutAndTheDefaultRulesApply) {
    InputAction hold("Hold", InputActionType::Button);
    // The binding is kept and only the unknown interaction is dropped, so the key performs on
    // press as if none had been given.
    hold.AddBinding("<Keyboard>/h", "Wiggle(duration=1)");
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "Unknown input interaction 'Wiggle'"));
    ActionRecorder rec(hold);
    hold.Enable();
    input.Press("<Keyboard>/h");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed");
}

// ---------------------------------------------------------------------------------
// Actions built at run time, and callbacks that change things

TEST_F(InputActionTest, BindingsAddedWhileEnabledTakeEffectAtTheNextUpdate) {
    InputAction pointerDown("pointerDown", InputActionType::Button);
    for (const char* path :
         {"<Mouse>/leftButton", "<Pen>/tip", "<Touchscreen>/touch*/press", "<XRController>/trigger"}) {
        pointerDown.AddBinding(path);
    }
    EXPECT_EQ(world.log().Count(LogLevel::Warning), 0) << "absent devices bind to nothing, silently";
    ActionRecorder rec(pointerDown);
    pointerDown.Enable();
    EXPECT_EQ(pointerDown.controls().size(), 11u); // the mouse button and ten touches

    // The finger ids 7 and 8 are not slot numbers: the two touches occupy touch0 and touch1. After
    // the first is lifted, the action is therefore driven by touch1.
    input.TouchBegin(7, Vector2(10, 20));
    input.TouchBegin(8, Vector2(30, 40));
    world.Frames(1);
    input.TouchEnd(7);
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed") << "the second finger keeps it pressed";
    EXPECT_EQ(pointerDown.activeControl()->path(), "/Touchscreen/touch1/press");

    // Adding a binding to an enabled action makes it look up its controls again, and the press in
    // progress must survive that. The key is queued before the finger lifts, so at least one
    // control is held throughout and no canceled appears.
    pointerDown.AddCompositeBinding("1DAxis").With("positive", "<Keyboard>/k");
    input.Press("<Keyboard>/k");
    input.TouchEnd(8);
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed") << "the new binding holds it";
    EXPECT_TRUE(pointerDown.IsPressed());
    // A composite takes one entry for itself and one for each part: four plain bindings, the
    // composite at index 4 and its part at index 5. The size is asserted first because the lines
    // below index into the list.
    ASSERT_EQ(pointerDown.bindings().size(), 6u);
    EXPECT_TRUE(pointerDown.bindings()[4].isComposite);
    EXPECT_EQ(pointerDown.bindings()[5].name, "positive");
}

TEST_F(InputActionTest, ABindingAddedByACallbackSeesTheStateQueuedAfterIt) {
    InputAction build("Build", InputActionType::Button, "<Keyboard>/f");
    InputAction rotate("Rotate", InputActionType::Button);
    build.performed.Add([&](InputAction::CallbackContext&) { rotate.AddBinding("<Keyboard>/r"); });
    ActionRecorder rec(rotate);
    rotate.Enable(); // updated before the callback that changes it
    build.Enable();
    // The order of these two presses is the point of the test. The first one triggers the callback
    // that adds the binding for R, so the second finds it in place; bindings refreshed only once
    // per frame would miss it.
    input.Press("<Keyboard>/f");
    input.Press("<Keyboard>/r"); // applied after the callback, in the same input phase
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed");
}

TEST_F(InputActionTest, CallbacksMayDisableOrDestroyTheirOwnAction) {
    // Held by a unique_ptr so that its own callback can destroy it in the middle of an update.
    auto jump = std::make_unique<InputAction>("Jump", InputActionType::Button, "<Keyboard>/space");
    InputAction other("Other", InputActionType::Button, "<Keyboard>/space");
    int otherPerformed = 0;
    other.performed.Add([&](InputAction::CallbackContext&) { ++otherPerformed; });
    int startedCount = 0;
    // The reset also destroys the callback list that owns this lambda, so the counter is raised
    // first and nothing captured is used afterwards.
    jump->started.Add([&](InputAction::CallbackContext&) {
        ++startedCount;
        jump.reset(); // the update in progress must not touch it again
    });
    jump->Enable();
    other.Enable();
    input.Press("<Keyboard>/space");
    world.Frames(1);
    EXPECT_EQ(startedCount, 1);
    EXPECT_EQ(otherPerformed, 1) << "the other action on the same key is still updated";

    InputAction self("Self", InputActionType::Button, "<Keyboard>/x");
    int performed = 0;
    // Disabling between started and performed has to stop the sequence, although a button normally
    // runs through both in the same update.
    self.started.Add([&](InputAction::CallbackContext& c) { c.action().Disable(); });
    self.performed.Add([&](InputAction::CallbackContext&) { ++performed; });
    self.Enable();
    input.Press("<Keyboard>/x");
    world.Frames(1);
    EXPECT_EQ(performed, 0);
    EXPECT_EQ(self.phase(), InputActionPhase::Disabled);

    // Re-enabled inside its own callback, the action starts over from the held key.
    InputAction again("Again", InputActionType::Button, "<Keyboard>/y");
    ActionRecorder rec(again);
    // Disable cancels the running press and Enable puts the action back to Waiting. The
    // interrupted update must not go on to performed for the restarted action, and with no initial
    // state check the held key does not start it a second time.
    again.started.Add([&](InputAction::CallbackContext& c) {
        c.action().Disable();
        c.action().Enable();
    });
    again.Enable();
    input.Press("<Keyboard>/y");
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started canceled");
    EXPECT_EQ(again.phase(), InputActionPhase::Waiting);
}

TEST_F(InputActionTest, CallbackContextCarriesControlPhaseAndTimes) {
    InputAction click("Click", InputActionType::Button);
    click.AddBinding("<Mouse>/leftButton", "Tap");
    std::vector<std::string> seen;
    // Negative values can't come from a real callback here, so they reveal one that never ran.
    double start = -1, duration = -1;
    click.performed.Add([&](InputAction::CallbackContext& c) {
        seen.push_back(std::string(ToString(c.phase())) + " " + c.control()->path() + " " +
                       std::string(c.interaction()));
        start = c.startTime();
        duration = c.duration();
        EXPECT_TRUE(c.ReadValueAsButton()) << "a tap reports the value it was pressed with";
    });
    click.Enable();
    // Lets the clock advance first, so a start time that was left at zero would not pass for the
    // right one.
    world.Frames(10);
    // The press is queued now but applied in the next frame, so its expected time lies one frame
    // ahead of the current clock.
    double pressedAt = Time::realtimeAsDouble() + TestWorld::kFrame;
    input.Press("<Mouse>/leftButton");
    // The first of these six frames applies the press, and the release is applied in the one after
    // them. The two events are therefore exactly six frames apart, which is the expected duration.
    world.Frames(6);
    input.Release("<Mouse>/leftButton");
    world.Frames(1);
    EXPECT_EQ(seen, std::vector<std::string>{"Performed /Mouse/leftButton Tap"});
    EXPECT_NEAR(start, pressedAt, 1e-6);
    EXPECT_NEAR(duration, 6 * TestWorld::kFrame, 1e-5);
}

} // namespace
} // namespace engine
