/*
 * Drives on-screen controls through the whole input path: a component is given a control path, a
 * value is sent through it, and an action bound to the same path is read once a frame has run. The
 * tests also follow the life of the virtual device behind the controls, which appears with the
 * first control of a layout and goes with the last. The fixture's world supplies the scene, the
 * log and the frame loop, while devices are looked up in the current input system. Where an action
 * is checked, it is enabled first, then the control is made, the value sent and the frame stepped.
 */
#include "engine/input/OnScreenControl.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "tests/support/ActionRecorder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testing::ActionRecorder;
using testing::TestWorld;

// Adds nothing to the base class. The path alone picks the control, so the same type serves below
// as a stick, a button and a mouse delta.
class Stick : public OnScreenControl {};

class OnScreenControlTest : public ::testing::Test {
protected:
    TestWorld world;

    Stick& MakeStick(std::string path) {
        Stick& stick = world.Create("Stick").AddComponent<Stick>();
        stick.SetControlPath(std::move(path));
        return stick;
    }
    // Walks the current device list on each call, so removals since the last check are seen.
    int VirtualDevices() {
        int count = 0;
        for (InputDevice* device : InputSystem::Current().devices())
            count += device->isVirtual() ? 1 : 0;
        return count;
    }
};

TEST_F(OnScreenControlTest, WritesIntoItsVirtualDeviceAndResetsWhenDisabled) {
    InputAction move("Move", InputActionType::Value, "<Gamepad>/leftStick", {}, {}, "Vector2");
    ActionRecorder rec(move);
    move.Enable();
    Stick& stick = MakeStick("<Gamepad>/leftStick");
    ASSERT_NE(stick.control(), nullptr);
    EXPECT_TRUE(stick.control()->device().isVirtual());
    EXPECT_EQ(stick.control()->device().layout(), "Gamepad");

    stick.SendValueToControl(Vector2(0, 1));
    world.Frames(1);
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2(0, 1));

    stick.SetEnabled(false);
    EXPECT_EQ(stick.control(), nullptr);
    world.Frames(1);
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2(0, 0));
    EXPECT_EQ(rec.ValueTrace(), "started(0,1) performed(0,1) canceled(0,0)");
    EXPECT_EQ(VirtualDevices(), 0) << "the device goes with its last on-screen control";

    // The count was zero just before, so enabling has to bring a device back. The action stays
    // enabled throughout and must pick it up without being bound again.
    stick.SetEnabled(true);
    stick.SendValueToControl(Vector2(-1, 0));
    world.Frames(1);
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2(-1, 0));
}

TEST_F(OnScreenControlTest, ControlsOfOneLayoutShareOneDevice) {
    InputAction jump("Jump", InputActionType::Button, "<Gamepad>/buttonSouth");
    ActionRecorder rec(jump);
    jump.Enable();
    Stick& stick = MakeStick("<Gamepad>/leftStick");
    Stick& button = MakeStick("<Gamepad>/buttonSouth");
    EXPECT_EQ(&stick.control()->device(), &button.control()->device());
    EXPECT_EQ(VirtualDevices(), 1);

    button.SendValueToControl(1.0f);
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed");
    stick.gameObject().SetActive(false); // the other control keeps the device
    world.Frames(1);
    EXPECT_EQ(VirtualDevices(), 1);
    EXPECT_TRUE(jump.IsPressed());
    // The button is destroyed while still held at 1, so its removal has to cancel the action. With
    // the stick already inactive, nothing is left to keep the device.
    Object::Destroy(button.gameObject());
    world.Frames(2);
    EXPECT_EQ(rec.Trace(), "started performed canceled");
    EXPECT_EQ(VirtualDevices(), 0);
}

TEST_F(OnScreenControlTest, AVirtualMouseFeedsDeltaBindings) {
    InputAction look("Look", InputActionType::Value, "<VirtualMouse>/delta", {}, {}, "Vector2");
    look.Enable();
    Stick& pad = MakeStick("<VirtualMouse>/delta");
    pad.SendValueToControl(Vector2(3, 4));
    world.Frames(1);
    EXPECT_EQ(look.ReadValue<Vector2>(), Vector2(3, 4));
    world.Frames(1);
    EXPECT_EQ(look.ReadValue<Vector2>(), Vector2(0, 0)) << "a delta lasts one frame unless sent again";
}

TEST_F(OnScreenControlTest, AnUnusablePathIsWarnedAboutAndWritesNothing) {
    // The four paths differ from a usable one in the control name, the layout name, the missing
    // angle brackets and the missing device part.
    const char* paths[] = {"<Gamepad>/jetpack", "<Wheel>/x", "/Gamepad/buttonSouth", "leftStick"};
    for (const char* path : paths) {
        world.log().Clear();
        Stick& stick = MakeStick(path);
        EXPECT_EQ(stick.control(), nullptr) << path;
        EXPECT_TRUE(world.log().Contains(LogLevel::Warning, path)) << path;
        // Sending without a resolved control must do nothing, and the count after the loop shows
        // that no device was made for it.
        stick.SendValueToControl(1.0f);
    }
    world.Frames(1);
    EXPECT_EQ(VirtualDevices(), 0);
}

} // namespace
} // namespace engine
