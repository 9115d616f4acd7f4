/*
 * Checks the player's controls from the asset file up to the values the game reads. The first
 * tests compare the loaded map and its schemes with tables written out here. The next ones inject
 * device events, step the world so that the input system handles them, and read the actions or a
 * recorder's trace. The shared instance behind InputProvider is made on first use and goes with
 * its world, so a test asks for it only while a world is running. The last tests load damaged
 * copies of the asset and hold a reference past the end of its world.
 */
#include "foundation/input/InputProvider.h"
#include "engine/input/InputSystem.h"
#include "engine/input/OnScreenControl.h"
#include "engine/platform/Paths.h"
#include "foundation/input/GameControls.h"
#include "tests/support/ActionRecorder.h"
#include "tests/support/InputInjector.h"
#include "tests/support/TestWorld.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Korvane {
namespace {

using engine::InputAction;
using engine::InputActionPhase;
using engine::InputActionType;
using engine::InputAssetError;
using engine::InputBinding;
using engine::Vector2;
using engine::testing::ActionRecorder;
using engine::testing::InputInjector;
using engine::testing::TestWorld;

class InputProviderTest : public ::testing::Test {
protected:
    // Declared before the injector, so the world exists when the injector is built and is still
    // there when it is destroyed.
    TestWorld world;
    InputInjector input; // keyboard, mouse, gamepad, touch screen
};

// ---------------------------------------------------------------------------------
// The authored map

TEST_F(InputProviderTest, TheAssetHoldsThePlayerMapAsAuthored) {
    GameControls controls;
    using T = InputActionType;
    // The order counts too, as the entries are compared by index. The initial state check is on
    // for the value and pass-through actions and off for the buttons, which decides what a control
    // already held does on enabling.
    const struct {
        const char* name;
        InputActionType type;
        const char* expected;
        bool initialState;
    } actions[] = {
        {"Move", T::PassThrough, "Vector2", true},
        {"Jump", T::Button, "Button", false},
        {"Fly", T::Button, "Button", false},
        {"Hit", T::Button, "", false},
        {"AltHit", T::Button, "", false},
        {"Position", T::Value, "Vector2", true},
        {"Click", T::Button, "", false},
        {"SecondaryClick", T::Button, "", false},
        {"Scroll", T::Value, "Axis", true},
        {"Mouse", T::Value, "Vector2", true},
        {"ViewToggle", T::Button, "", false},
        {"Build", T::Button, "", false},
        {"Destroy", T::Button, "", false},
        {"Ultimate", T::Button, "", false},
        {"Ragdoll", T::Button, "", false},
        {"BuildRotation", T::Value, "Axis", true},
        {"BuildRotationVertical", T::Value, "Axis", true},
        {"GridToggle", T::Button, "", false},
        {"ExitMode", T::Button, "", false},
    };
    auto& map = controls.Player().Get();
    EXPECT_EQ(map.name(), "Player");
    ASSERT_EQ(map.actions().size(), std::size(actions));
    for (size_t i = 0; i < std::size(actions); ++i) {
        const InputAction& action = *map.actions()[i];
        EXPECT_EQ(action.name(), actions[i].name);
        EXPECT_EQ(action.type(), actions[i].type) << action.name();
        EXPECT_EQ(action.expectedControlType(), actions[i].expected) << action.name();
        EXPECT_EQ(action.initialStateCheck(), actions[i].initialState) << action.name();
        // No action has processors or interactions of its own; the scaling and the tap sit on
        // single bindings in the next table.
        EXPECT_TRUE(action.processors().empty() && action.interactions().empty()) << action.name();
        EXPECT_FALSE(action.id().empty()) << action.name();
    }

    // P: plain, C: composite, p: part of the composite before it.
    const struct {
        const char* action;
        char kind;
        const char* name;
        // For a composite this is the kind of composite, such as "2DVector", and not a control.
        const char* path;
        const char* interactions;
        const char* processors;
        // Compared as raw text, with the semicolon in front as the asset has it. An empty string
        // means the binding belongs to no group.
        const char* groups;
    } bindings[] = {
        {"Move", 'P', "", "<Gamepad>/leftStick", "", "", ""},
        {"Move", 'C', "WASD", "2DVector", "", "", ""},
        {"Move", 'p', "up", "<Keyboard>/w", "", "", ""},
        {"Move", 'p', "down", "<Keyboard>/s", "", "", ""},
        {"Move", 'p', "left", "<Keyboard>/a", "", "", ""},
        {"Move", 'p', "right", "<Keyboard>/d", "", "", ""},
        {"Jump", 'P', "", "<Keyboard>/space", "", "", ""},
        {"Jump", 'P', "", "<Gamepad>/buttonSouth", "", "", ""},
        {"Hit", 'P', "", "<Keyboard>/leftCtrl", "", "", ""},
        {"Hit", 'P', "", "<Gamepad>/buttonWest", "", "", ""},
        {"Hit", 'P', "", "<Mouse>/leftButton", "", "", ";KM"},
        {"AltHit", 'P', "", "<Keyboard>/leftAlt", "", "", ""},
        {"AltHit", 'P', "", "<Gamepad>/buttonNorth", "", "", ""},
        {"AltHit", 'P', "", "<Mouse>/rightButton", "", "", ";KM"},
        {"Position", 'P', "", "<Mouse>/position", "", "", ""},
        {"Position", 'P', "", "<Touchscreen>/touch0/position", "", "", ""},
        {"Click", 'P', "", "<Mouse>/leftButton", "Tap", "", ""},
        {"Click", 'P', "", "<Touchscreen>/touch0/press", "", "", ""},
        {"SecondaryClick", 'P', "", "<Touchscreen>/touch1/press", "", "", ""},
        {"Scroll", 'C', "1D Axis", "1DAxis", "", "", ""},
        {"Scroll", 'p', "negative", "<Mouse>/scroll/down", "", "", ""},
        {"Scroll", 'p', "positive", "<Mouse>/scroll/up", "", "", ""},
        {"Scroll", 'P', "", "<Gamepad>/rightStick/y", "", "Scale(factor=10)", ""},
        {"Fly", 'P', "", "<Keyboard>/space", "", "", ""},
        {"Fly", 'P', "", "<Gamepad>/buttonSouth", "", "", ""},
        {"Mouse", 'P', "", "<VirtualMouse>/delta", "", "ScaleVector2(x=1.5,y=2),DeltaTimeScale", ";Touch"},
        {"Mouse", 'P', "", "<Mouse>/delta", "", "ScaleVector2(x=0.1,y=0.1)", ";KM"},
        {"Mouse", 'P', "", "<Gamepad>/rightStick", "", "ScaleVector2(x=180,y=120),DeltaTimeScale", ""},
        {"ViewToggle", 'P', "", "<Keyboard>/tab", "", "", ""},
        {"Build", 'P', "", "<Keyboard>/f", "", "", ""},
        {"Destroy", 'P', "", "<Keyboard>/x", "", "", ""},
        {"Ultimate", 'P', "", "<Keyboard>/q", "", "", ""},
        {"Ragdoll", 'P', "", "<Keyboard>/z", "", "", ""},
        {"BuildRotation", 'C', "1D Axis", "1DAxis", "", "", ""},
        {"BuildRotation", 'p', "negative", "<Keyboard>/q", "", "", ""},
        {"BuildRotation", 'p', "positive", "<Keyboard>/e", "", "", ""},
        {"BuildRotationVertical", 'C', "1D Axis", "1DAxis", "", "", ""},
        {"BuildRotationVertical", 'p', "negative", "<Keyboard>/t", "", "", ""},
        {"BuildRotationVertical", 'p', "positive", "<Keyboard>/g", "", "", ""},
        {"GridToggle", 'P', "", "<Keyboard>/g", "", "", ""},
        {"ExitMode", 'P', "", "<Keyboard>/j", "", "", ""},
    };
    // The list is flat: a composite is followed directly by its parts, which carry the same action
    // name. Moving a part away from its composite would change its meaning, so the order is
    // checked as well.
    auto listed = map.bindings();
    ASSERT_EQ(listed.size(), std::size(bindings));
    for (size_t i = 0; i < listed.size(); ++i) {
        const InputBinding& b = listed[i];
        const auto& want = bindings[i];
        // Names the binding in the output of each check below, counted from 1.
        SCOPED_TRACE(testing::Message() << "binding " << i + 1 << " " << want.path);
        EXPECT_EQ(b.action, want.action);
        EXPECT_EQ(b.isComposite, want.kind == 'C');
        EXPECT_EQ(b.isPartOfComposite, want.kind == 'p');
        EXPECT_EQ(b.name, want.name);
        EXPECT_EQ(b.path, want.path);
        EXPECT_EQ(b.interactions, want.interactions);
        EXPECT_EQ(b.processors, want.processors);
        EXPECT_EQ(b.groups, want.groups);
        EXPECT_FALSE(b.id.empty());
    }
    EXPECT_EQ(world.log().Count(engine::LogLevel::Warning), 0) << "every path of the map is a known control";

    // KM asks for two devices and Touch for one.
    ASSERT_EQ(controls.controlSchemes().size(), 2u);
    const auto& km = controls.KMScheme();
    EXPECT_EQ(km.name, "KM");
    EXPECT_EQ(km.bindingGroup, "KM");
    ASSERT_EQ(km.deviceRequirements.size(), 2u);
    EXPECT_EQ(km.deviceRequirements[0].controlPath, "<Keyboard>");
    EXPECT_EQ(km.deviceRequirements[1].controlPath, "<Mouse>");
    const auto& touch = controls.TouchScheme();
    EXPECT_EQ(touch.bindingGroup, "Touch");
    ASSERT_EQ(touch.deviceRequirements.size(), 1u);
    EXPECT_EQ(touch.deviceRequirements[0].controlPath, "<Touchscreen>");
    // No requirement is optional or an alternative to another, so KM needs both the keyboard and
    // the mouse.
    for (auto* scheme : {&km, &touch}) {
        for (auto& requirement : scheme->deviceRequirements)
            EXPECT_FALSE(requirement.isOptional || requirement.isOR);
    }
}

TEST_F(InputProviderTest, TheSchemesMatchTheirDevicesAndTheTouchGroupHoldsOnlyTheVirtualMouse) {
    GameControls controls;
    auto& system = input.system();
    auto* keyboard = system.GetDevice("Keyboard");
    auto* mouse = system.GetDevice("Mouse");
    auto* screen = system.GetDevice("Touchscreen");
    // Both devices of the scheme are given together, as each of its requirements has to be met.
    EXPECT_TRUE(controls.KMScheme().SupportsDevices({keyboard, mouse}));
    EXPECT_FALSE(controls.KMScheme().SupportsDevices({screen}));
    EXPECT_TRUE(controls.TouchScheme().SupportsDevices({screen}));
    EXPECT_FALSE(controls.TouchScheme().SupportsDevices({keyboard, mouse}));

    // The loop asks the same mask about each binding of the map. Bindings without a group do not
    // match it, so of the whole map only the virtual mouse's delta is left, through its ";Touch"
    // group.
    controls.SetBindingMask(controls.TouchScheme().Mask());
    int bound = 0;
    for (const InputBinding& b : controls.Player().Get().bindings()) {
        if (controls.TouchScheme().Mask().Matches(b)) {
            ++bound;
            EXPECT_EQ(b.action, "Mouse");
        }
    }
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(controls.bindingMask()->groups, "Touch");
}

// ---------------------------------------------------------------------------------
// The provider

TEST(InputProviderSharedTest, TheSharedInstanceIsMadeAndEnabledOnceAndDroppedWithTheWorld) {
    {
        TestWorld world;
        // HasGameControls asks without creating: it stays false until the first call of
        // GameControls().
        EXPECT_FALSE(InputProvider::HasGameControls());
        GameControls& controls = InputProvider::GameControls();
        EXPECT_TRUE(controls.enabled());
        for (InputAction* action : controls.actions())
            EXPECT_TRUE(action->enabled()) << action->name();
        // The second call hands out the same object and makes no new one.
        EXPECT_EQ(&InputProvider::GameControls(), &controls);
        EXPECT_TRUE(InputProvider::HasGameControls());
    }
    TestWorld next;
    EXPECT_FALSE(InputProvider::HasGameControls()) << "a new world starts without it";
    // Made after the second world, so that its devices belong to the world the fresh instance
    // reads.
    InputInjector input;
    // This call creates the second instance. The recorder has to listen before the press is
    // handled.
    ActionRecorder rec(InputProvider::GameControls().Player().Jump());
    input.Press("<Keyboard>/space");
    next.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed") << "the fresh instance reads this world's devices";
}

// ---------------------------------------------------------------------------------
// What the player's controls do

TEST_F(InputProviderTest, WasdAndTheLeftStickBothMoveMove) {
    auto player = InputProvider::GameControls().Player();
    ActionRecorder rec(player.Move());
    input.Press("<Keyboard>/w");
    input.Press("<Keyboard>/d");
    world.Frames(1);
    Vector2 diagonal = player.Move().ReadValue<Vector2>();
    // Two keys at once give a vector of length 1 and not (1,1): each part is 1 divided by the
    // square root of 2, about 0.7071.
    EXPECT_NEAR(diagonal.x, 0.70710677f, 1e-5f);
    EXPECT_NEAR(diagonal.y, 0.70710677f, 1e-5f);

    // Both keys are still held. A pass-through action takes the control that changed last, so the
    // stick wins although its length, 0.5, is below the keys' 1.
    input.Move("<Gamepad>/leftStick", Vector2(0.3f, -0.4f));
    world.Frames(1);
    EXPECT_EQ(player.Move().ReadValue<Vector2>(), Vector2(0.3f, -0.4f))
        << "the stick passes through unchanged";

    // Letting go of W leaves D alone, which gives (1,0); letting go of D then gives (0,0).
    input.Release("<Keyboard>/w");
    input.Release("<Keyboard>/d");
    world.Frames(1);
    // Two keys pressed before the same frame still make two reports, first W alone and then the
    // diagonal. The order of the events is kept and none are merged.
    EXPECT_EQ(
        rec.ValueTrace(),
        "performed(0,1) performed(0.707107,0.707107) performed(0.3,-0.4) performed(1,0) performed(0,0)");
    // The pass-through action reports a change as performed, with no started phase before it.
    EXPECT_EQ(rec.Count(InputActionPhase::Started), 0);
}

TEST_F(InputProviderTest, KeysBoundTwiceDriveBothActionsWithOnePress) {
    auto player = InputProvider::GameControls().Player();
    const struct {
        const char* key;
        InputAction* button;
        InputAction* axis; // null when the key drives two buttons
        InputAction* otherButton;
        // The sign follows the part the key is bound to: Q is the negative part of BuildRotation,
        // and G the positive part of BuildRotationVertical.
        float axisValue;
    } cases[] = {
        {"<Keyboard>/space", &player.Jump(), nullptr, &player.Fly(), 0},
        {"<Gamepad>/buttonSouth", &player.Jump(), nullptr, &player.Fly(), 0},
        {"<Keyboard>/q", &player.Ultimate(), &player.BuildRotation(), nullptr, -1},
        {"<Keyboard>/g", &player.GridToggle(), &player.BuildRotationVertical(), nullptr, 1},
    };
    for (auto& c : cases) {
        int performed = 0, otherPerformed = 0;
        float axisReported = 0;
        auto a = c.button->performed.Add([&](InputAction::CallbackContext&) { ++performed; });
        // Declared outside the conditions because they are needed again for the removal at the end
        // of the pass.
        engine::Connection b, d;
        if (c.otherButton)
            b = c.otherButton->performed.Add([&](InputAction::CallbackContext&) { ++otherPerformed; });
        if (c.axis)
            d = c.axis->performed.Add(
                [&](InputAction::CallbackContext& x) { axisReported = x.ReadValue<float>(); });
        input.Press(c.key);
        world.Frames(1);
        EXPECT_EQ(performed, 1) << c.key;
        if (c.otherButton) {
            EXPECT_EQ(otherPerformed, 1) << c.key;
        }
        if (c.axis) {
            EXPECT_FLOAT_EQ(axisReported, c.axisValue) << c.key;
            EXPECT_FLOAT_EQ(c.axis->ReadValue<float>(), c.axisValue) << c.key;
        }
        // Let go and given a frame, so that the next key starts with everything at rest.
        input.Release(c.key);
        world.Frames(1);
        // The handlers refer to locals of this pass, so they have to be removed before it ends;
        // the actions live on.
        c.button->performed.Remove(a);
        if (c.otherButton) c.otherButton->performed.Remove(b);
        if (c.axis) c.axis->performed.Remove(d);
        if (c.axis) {
            EXPECT_FLOAT_EQ(c.axis->ReadValue<float>(), 0) << c.key;
        }
    }
}

// The pointer is captured while playing (the KM group awake) and serves the interface
// otherwise (the group rests): then the mouse neither fires nor turns, and clicks stay.
TEST_F(InputProviderTest, MouseButtonsFireAndTheMouseLooksOnlyWhileThePointerIsCaptured) {
    auto player = InputProvider::GameControls().Player();
    auto& system = input.system();
    // The third pass shows that the bindings come back after a rest.
    for (bool captured : {true, false, true}) {
        SCOPED_TRACE(captured ? "captured" : "pointer free");
        system.SetGroupResting("KM", !captured);
        world.Frames(1); // a waking group binds at the end of the next input phase
        // A new recorder for each pass, so its count starts at zero.
        ActionRecorder click(player.Click());
        input.Press("<Mouse>/leftButton");
        input.Press("<Mouse>/rightButton");
        input.MouseDelta(Vector2(30, 0));
        world.Frames(1);
        // The mouse button bindings of Hit and AltHit are in the KM group and rest with it.
        // Click's binding to the same left button has no group, so it goes on working.
        EXPECT_EQ(player.Hit().IsPressed(), captured);
        EXPECT_EQ(player.AltHit().IsPressed(), captured);
        // The KM binding scales the delta by 0.1, so 30 reads as 3. With the group at rest nothing
        // feeds the action from the mouse.
        EXPECT_FLOAT_EQ(player.Mouse().ReadValue<Vector2>().x, captured ? 3.0f : 0.0f);
        input.Release("<Mouse>/leftButton");
        input.Release("<Mouse>/rightButton");
        world.Frames(1);
        EXPECT_EQ(click.Count(InputActionPhase::Performed), 1) << "a short click is a click either way";
        // The control key's binding is in no group, so resting KM does not reach it.
        input.Press("<Keyboard>/leftCtrl");
        world.Frames(1);
        EXPECT_TRUE(player.Hit().IsPressed()) << "the keys stay bound";
        input.Release("<Keyboard>/leftCtrl");
        world.Frames(1);
    }
}

// A modal prompt blocks the game's input: a held key lets go, new presses do nothing,
// and input works again once the block ends.
TEST_F(InputProviderTest, BlockedInputLetsGoOfHeldKeysAndIgnoresNewOnes) {
    auto player = InputProvider::GameControls().Player();
    auto& system = input.system();
    ActionRecorder jump(player.Jump());
    // Stays held to the end of the test: the release seen below comes from the block and not from
    // the key.
    input.Press("<Keyboard>/leftCtrl");
    world.Frames(1);
    EXPECT_TRUE(player.Hit().IsPressed());
    system.SetBlocked(true);
    world.Frames(1);
    EXPECT_FALSE(player.Hit().IsPressed());
    // Pressed and released during the block, so no key is left held that could act when the block
    // ends.
    input.Press("<Keyboard>/space");
    input.Release("<Keyboard>/space");
    world.Frames(2);
    EXPECT_EQ(jump.Count(InputActionPhase::Performed), 0);
    system.SetBlocked(false);
    // A new press after the block, which counts as the first one the recorder sees.
    input.Press("<Keyboard>/space");
    world.Frames(1);
    EXPECT_EQ(jump.Count(InputActionPhase::Performed), 1);
}

TEST_F(InputProviderTest, ScrollReadsTheWheelAndTheRightStickScaledByTen) {
    InputAction& scroll = InputProvider::GameControls().Player().Scroll();
    const struct {
        const char* source;
        float amount;
        float reads;
    } cases[] = {
        {"wheel", 120, 120}, {"wheel", -120, -120}, {"wheel", 360, 360},
        {"stick", 1, 10},    {"stick", -1, -10},    {"stick", 0.25f, 2.5f},
    };
    for (auto& c : cases) {
        if (std::string(c.source) == "wheel") {
            input.Scroll(c.amount);
        } else {
            input.Set("<Gamepad>/rightStick/y", c.amount);
        }
        world.Frames(1);
        EXPECT_FLOAT_EQ(scroll.ReadValue<float>(), c.reads) << c.source << " " << c.amount;
        // Brings the stick back to rest. In the wheel cases this changes nothing, as the wheel's
        // value ends with its frame.
        input.Set("<Gamepad>/rightStick/y", 0);
        world.Frames(1);
        EXPECT_FLOAT_EQ(scroll.ReadValue<float>(), 0) << "the wheel is a delta: back at rest the frame after";
    }
}

// Adds nothing to its base; the test points it at a control and sends the values by hand.
class VirtualTrackpad : public engine::OnScreenControl {};

TEST_F(InputProviderTest, MouseScalesTheVirtualMouseDeltaAndTheFrameTime) {
    InputAction& mouse = InputProvider::GameControls().Player().Mouse();
    std::vector<Vector2> reported;
    mouse.performed.Add([&](InputAction::CallbackContext& c) { reported.push_back(c.ReadValue<Vector2>()); });
    auto& trackpad = world.Create("Trackpad").AddComponent<VirtualTrackpad>();
    trackpad.SetControlPath("<VirtualMouse>/delta");
    // The binding scales by (1.5, 2) and then by the frame time: a delta of (10,10) gives (0.3,
    // 0.4) in a frame of 0.02 s and (0.75, 1) in one of 0.05 s. Two lengths are tried because a
    // fixed factor would pass with just one.
    for (float frameTime : {0.02f, 0.05f}) {
        trackpad.SendValueToControl(Vector2(10, 10));
        world.Frames(1, frameTime);
        EXPECT_EQ(mouse.ReadValue<Vector2>(), Vector2(15 * frameTime, 20 * frameTime)) << frameTime;
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), Vector2(15 * frameTime, 20 * frameTime)) << frameTime;
        // Nothing is sent for this frame, so the delta falls back to zero.
        world.Frames(1, frameTime);
        EXPECT_EQ(mouse.ReadValue<Vector2>(), Vector2(0, 0));
    }
}

TEST_F(InputProviderTest, ClickIsATapOfTheMouseOrAnyTouchOfTheFirstFinger) {
    auto player = InputProvider::GameControls().Player();
    ActionRecorder rec(player.Click());
    const struct {
        float hold;
        bool performed;
    } presses[] = {{0.1f, true}, {0.5f, false}, {0.15f, true}};
    for (auto& p : presses) {
        // One recorder serves all the presses, so each starts with an empty trace.
        rec.Clear();
        input.Press("<Mouse>/leftButton");
        world.Seconds(p.hold);
        input.Release("<Mouse>/leftButton");
        world.Frames(1);
        EXPECT_EQ(rec.Count(InputActionPhase::Performed), p.performed ? 1 : 0) << "held " << p.hold;
    }

    rec.Clear();
    // TouchBegin numbers the fingers from 1 and the control paths from 0: finger 1 is touch0,
    // which drives Click and Position, and finger 2 is touch1, which drives SecondaryClick.
    input.TouchBegin(1, Vector2(320, 240));
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed") << "a touch needs no tap";
    EXPECT_EQ(player.Position().ReadValue<Vector2>(), Vector2(320, 240));
    input.TouchBegin(2, Vector2(10, 10));
    // Still in time for the touch above, since events are handled in the next frame.
    ActionRecorder second(player.SecondaryClick());
    world.Frames(1);
    EXPECT_EQ(second.Trace(), "started performed");
}

TEST_F(InputProviderTest, PositionFollowsTheMouse) {
    auto player = InputProvider::GameControls().Player();
    input.MouseMove(Vector2(640, 360));
    world.Frames(1);
    EXPECT_EQ(player.Position().ReadValue<Vector2>(), Vector2(640, 360));
}

TEST_F(InputProviderTest, ASecondInstanceReadsTheSameDevicesWithItsOwnActions) {
    GameControls& shared = InputProvider::GameControls();
    GameControls second;
    // An instance made directly has to be enabled by hand; the shared one comes enabled.
    second.Enable();
    EXPECT_NE(&second.Player().Jump(), &shared.Player().Jump());
    {
        ActionRecorder sharedRec(shared.Player().Jump());
        ActionRecorder secondRec(second.Player().Jump());
        input.Press("<Keyboard>/space");
        world.Frames(1);
        EXPECT_EQ(sharedRec.Trace(), "started performed");
        EXPECT_EQ(secondRec.Trace(), "started performed");

        // Space is still held here. The cancel is reported within the call, without waiting for a
        // frame.
        second.Disable();
        EXPECT_EQ(secondRec.Trace(), "started performed canceled");
        EXPECT_TRUE(shared.Player().Jump().IsPressed()) << "disabling one instance leaves the other alone";
    }
    // The recorders have already gone with the block above, while the actions they listened to
    // still existed.
    second.Dispose();
    EXPECT_TRUE(second.disposed());
    // Once disposed, the instance throws when asked for an action.
    EXPECT_THROW(second.Player().Jump(), std::logic_error);
}

TEST_F(InputProviderTest, EnablingReportsAKeyAlreadyHeldForMoveButNotForJump) {
    input.Press("<Keyboard>/w");
    input.Press("<Keyboard>/space");
    // Handles both presses before the controls exist, so the keys are held and bring no new event
    // later.
    world.Frames(1);
    GameControls controls;
    // Both recorders listen before Enable, as the report for a held key comes with it or in the
    // next frame.
    ActionRecorder move(controls.Player().Move());
    ActionRecorder jump(controls.Player().Jump());
    controls.Enable();
    world.Frames(1);
    // Move checks its initial state and reports the held W. Jump does not, so its key would have
    // to be pressed again.
    EXPECT_EQ(move.ValueTrace(), "performed(0,1)");
    EXPECT_EQ(jump.Trace(), "");
}

// Another on-screen control without code of its own; the test moves it by hand.
class TouchStick : public engine::OnScreenControl {};

TEST_F(InputProviderTest, AnOnScreenStickMovesThePlayerAndLetsGoWhenDisabled) {
    auto player = InputProvider::GameControls().Player();
    auto& stick = world.Create("Joystick").AddComponent<TouchStick>();
    // The stick feeds the gamepad's left stick, so Move reads it through its usual gamepad
    // binding.
    stick.SetControlPath("<Gamepad>/leftStick");
    stick.SendValueToControl(Vector2(0, 1));
    world.Frames(1);
    EXPECT_EQ(player.Move().ReadValue<Vector2>(), Vector2(0, 1));
    // No zero is sent by hand: turning the object off is what returns the control to rest, so the
    // player does not keep walking.
    stick.gameObject().SetActive(false);
    world.Frames(1);
    EXPECT_EQ(player.Move().ReadValue<Vector2>(), Vector2(0, 0));
}

// ---------------------------------------------------------------------------------
// A broken asset

class BrokenAssetTest : public ::testing::Test {
protected:
    TestWorld world;
    // Holds the damaged copies. It has no connection with the resources folder, so the shipped
    // asset is never written to.
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "korvane-input-provider";

    // Writes the text and returns the path for ErrorOf. The file is closed by then, as the stream
    // is a temporary.
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(folder);
        auto path = folder / name;
        std::ofstream(path) << text;
        return path;
    }
    // Parses the real asset anew on each call, so a test can damage its copy in one place and
    // leave the rest valid.
    nlohmann::json Shipped() {
        std::ifstream in(engine::Paths::ResourcesPath() / GameControls::kAssetFile);
        return nlohmann::json::parse(in);
    }
    // Returns the message of the asset error, or "(no error)" when loading succeeds, which then
    // fails the search for the expected text. Other kinds of exception are not caught here and
    // fail the test.
    std::string ErrorOf(const std::filesystem::path& path) {
        try {
            GameControls controls(path);
        } catch (const InputAssetError& error) {
            return error.what();
        }
        return "(no error)";
    }
};

TEST_F(BrokenAssetTest, AMissingActionOrMapIsAnErrorNamingIt) {
    auto withoutRagdoll = Shipped();
    // A reference into the document, so the erase below changes the copy that is written out.
    auto& actions = withoutRagdoll["maps"][0]["actions"];
    for (auto it = actions.begin(); it != actions.end(); ++it) {
        if ((*it)["name"] == "Ragdoll") {
            // The loop has to stop here, because the erase makes its iterator invalid.
            actions.erase(it);
            break;
        }
    }
    EXPECT_NE(ErrorOf(Write("no-ragdoll.json", withoutRagdoll.dump()))
                  .find("Cannot find action 'Ragdoll' in action map 'Player'"),
              std::string::npos);

    auto renamed = Shipped();
    renamed["maps"][0]["name"] = "Pilot";
    EXPECT_NE(ErrorOf(Write("no-player.json", renamed.dump())).find("Cannot find action map 'Player'"),
              std::string::npos);

    // The first 200 characters end in the middle of the document, with brackets still open. The
    // message names the asset by its file name without the extension.
    std::string truncated = Shipped().dump().substr(0, 200);
    EXPECT_NE(ErrorOf(Write("truncated.json", truncated)).find("'truncated' is not valid JSON"),
              std::string::npos);

    // This file is never written. The message is expected to carry the full path, so that the
    // reader knows where it was looked for.
    auto missing = folder / "absent.json";
    EXPECT_NE(ErrorOf(missing).find(missing.string()), std::string::npos);
}

TEST_F(BrokenAssetTest, TheProviderPassesTheErrorOnAndTriesAgainNextTime) {
    // Puts the resources path back however the test ends, also when an exception leaves it early;
    // later tests load the shipped asset from there.
    struct Restore {
        ~Restore() { engine::Paths::SetResourcesPath({}); }
    } restore;
    engine::Paths::SetResourcesPath(folder / "nowhere");
    EXPECT_THROW(InputProvider::GameControls(), InputAssetError);
    // The failed attempt leaves no half-made instance behind, so the next call tries to load
    // again.
    EXPECT_FALSE(InputProvider::HasGameControls());
    // The empty path leads back to the shipped asset, and the same call now succeeds.
    engine::Paths::SetResourcesPath({});
    EXPECT_TRUE(InputProvider::GameControls().enabled());
}

TEST(GameControlsRefTest, AHoldReadsNullOnceItsInstanceIsGoneAndNeverSeesALaterOne) {
    // Declared outside the block so that it outlives the world whose instance it refers to.
    // Without an instance it reads null.
    GameControlsRef held;
    EXPECT_EQ(held.get(), nullptr);
    {
        TestWorld world;
        // Reading the reference after this still gives the live instance, the same one the
        // provider hands out.
        held = GameControlsRef::Current();
        EXPECT_EQ(held.get(), &InputProvider::GameControls());
        EXPECT_EQ(GameControlsRef::Current().get(), held.get()) << "one shared instance per run";
    }
    EXPECT_EQ(held.get(), nullptr) << "the world's shutdown dropped the instance";
    TestWorld next;
    // The new object may be given the memory of the old one, so comparing addresses would not be
    // enough for the old hold to stay null.
    GameControls& fresh = InputProvider::GameControls();
    EXPECT_EQ(held.get(), nullptr) << "a later instance, even at the same address, is another one";
    EXPECT_EQ(GameControlsRef::Current().get(), &fresh);
}

} // namespace
} // namespace Korvane
