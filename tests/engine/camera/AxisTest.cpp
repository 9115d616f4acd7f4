/*
 * Checks how camera axes limit, recenter and take their input. The first tests work on bare axis
 * values. The others build objects in a world, where a controller finds the axes its neighbouring
 * components offer and changes them each frame from input functions and gains. The expected values
 * follow from input, gain and frame time.
 */
#include "engine/camera/InputAxis.h"
#include "engine/camera/InputAxisController.h"
#include "engine/camera/PanTilt.h"
#include "engine/camera/VirtualCamera.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(InputAxes, PanWrapsAt180AndTiltClampsAtItsRange) {
    InputAxis pan = InputAxis::Angle(-180, 180, true);
    InputAxis tilt = InputAxis::Angle(-70, 70, false);
    // Pan wraps by whole turns: 190 becomes -170 and 725 becomes 5. Its upper end belongs to the
    // lower one, so 180 and 540 both give -180. Tilt stops at the nearer limit.
    struct Case {
        float in, pan, tilt;
    } cases[] = {
        {0, 0, 0},        {170, 170, 70},  {180, -180, 70}, {190, -170, 70},
        {-190, 170, -70}, {540, -180, 70}, {-70, -70, -70}, {725, 5, 70},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(pan.ClampValue(c.in), c.pan, 1e-3f) << c.in;
        EXPECT_NEAR(tilt.ClampValue(c.in), c.tilt, 1e-3f) << c.in;
    }
    pan.value = 175;
    pan.SetValue(pan.value + 10);
    EXPECT_NEAR(pan.value, -175, 1e-3f);
    pan.SetValue(std::numeric_limits<float>::infinity());
    EXPECT_NEAR(pan.value, -175, 1e-3f) << "a non-finite value is ignored";
}

TEST(InputAxes, RecenteringWaitsThenReturnsTheShortWayRound) {
    InputAxis pan = InputAxis::Angle(-180, 180, true);
    // Recentering is on, waits 1 s and then takes 0.5 s.
    pan.recentering = {true, 1.0f, 0.5f};
    pan.value = 170;
    // From 170 to -170 is 20 degrees through 180 but 340 through 0.
    pan.center = -170;
    pan.UpdateRecentering(0.9f);
    EXPECT_FLOAT_EQ(pan.value, 170);
    EXPECT_FALSE(pan.isRecentering());
    // The wait adds up over calls: 0.9 s was too short, and 1.1 s is past it.
    pan.UpdateRecentering(0.2f);
    EXPECT_TRUE(pan.isRecentering());
    EXPECT_TRUE(pan.value > 170 || pan.value < -170) << pan.value << ": through 180, not back through 0";
    for (int i = 0; i < 40; ++i)
        pan.UpdateRecentering(0.05f);
    EXPECT_NEAR(pan.value, -170, 1e-3f);
    EXPECT_FALSE(pan.isRecentering());

    // Input cancels a recentering and restarts the wait.
    pan.value = 0;
    // Starts the return at once, without the wait.
    pan.TriggerRecentering();
    pan.UpdateRecentering(0.05f);
    pan.CancelRecentering();
    float held = pan.value;
    // Half a second is shorter than the restarted one-second wait, so the value has to hold.
    pan.UpdateRecentering(0.5f);
    EXPECT_FLOAT_EQ(pan.value, held);
}

class Controllers : public ::testing::Test {
protected:
    Controllers() {
        GameObject& object = world.Create("Turret Camera");
        object.AddComponent<VirtualCamera>();
        // Offers the two axes, pan and tilt, that the controller added next picks up.
        panTilt = &object.AddComponent<PanTilt>();
        controller = &object.AddComponent<InputAxisController>();
    }
    testing::TestWorld world;
    PanTilt* panTilt;
    InputAxisController* controller;
};

TEST_F(Controllers, InputDrivesTheAxesThroughTheirGains) {
    ASSERT_EQ(controller->controllers().size(), 2u);
    auto* pan = controller->GetController(PanTilt::kPanName);
    auto* tilt = controller->GetController(PanTilt::kTiltName);
    ASSERT_TRUE(pan && tilt);
    EXPECT_EQ(pan->hint, AxisHint::X);
    float stick = 1;
    // Captured by reference, so changing stick later changes the input without setting a new
    // function.
    pan->input = [&stick] { return stick; };
    pan->gain = 150;
    tilt->input = [] { return 0.5f; };
    tilt->gain = -90;
    tilt->cancelDeltaTime = true; // per-frame input, e.g. mouse delta
    // Pan gains 1 * 150 * 0.1 = 15 a frame, 90 after six. Tilt ignores the frame time and moves
    // 0.5 * -90 = -45 a frame, so it hits its limit on the second. Scaled by time it would only
    // reach -27.
    world.Frames(6, 0.1f);
    EXPECT_NEAR(panTilt->panAxis.value, 90, 1e-3f);
    EXPECT_NEAR(panTilt->tiltAxis.value, -70, 1e-3f) << "clamped";

    // The turret's trick: every gain set to 90 with its sign kept.
    for (auto& c : controller->controllers())
        c.gain = 90 * Mathf::Sign(c.gain);
    EXPECT_EQ(tilt->gain, -90);
    stick = -1;
    world.Frames(1, 0.1f);
    // The new gain takes 90 * 0.1 = 9 off the earlier 90.
    EXPECT_NEAR(panTilt->panAxis.value, 81, 1e-3f);
    // A disabled controller leaves its axis where it is instead of returning it.
    pan->enabled = false;
    world.Frames(1, 0.1f);
    EXPECT_NEAR(panTilt->panAxis.value, 81, 1e-3f);
}

class AimRig : public Component, public IInputAxisOwner {
public:
    InputAxis aim = [] {
        InputAxis axis;
        axis.range = Vector2(0, 1);
        axis.restrictions = InputAxis::Momentary;
        return axis;
    }();
    void GetInputAxes(std::vector<AxisDescriptor>& axes) override {
        // Hands out a pointer to its own member, so the rig must stay alive as long as a
        // controller uses the axis.
        axes.push_back({"Aim", &aim, AxisHint::Default});
    }
};

TEST_F(Controllers, MomentaryAxesTakeTheInputAndTheDefaultProviderFillsNewAxes) {
    std::vector<std::string> asked;
    // Set before the controller is added, because that is when new axes ask for their input.
    InputAxisController::SetDefaultInputProvider([&asked](const std::string& name, AxisHint) {
        asked.push_back(name);
        return std::function<float()>([] { return 1.0f; });
    });
    GameObject& rigObject = world.Create("Rig");
    auto& rig = rigObject.AddComponent<AimRig>();
    auto& rigController = rigObject.AddComponent<InputAxisController>();
    EXPECT_EQ(asked, std::vector<std::string>{"Aim"});
    world.Frames(3);
    EXPECT_FLOAT_EQ(rig.aim.value, 1);
    // Replaces the input the provider gave. An axis that added up its input would stay at 1 when
    // fed zero.
    rigController.SetInput("Aim", [] { return 0.0f; });
    world.Frames(1);
    EXPECT_FLOAT_EQ(rig.aim.value, 0) << "not accumulated";
    // Settings survive a rescan.
    rigController.GetController("Aim")->gain = 3;
    // The existing entry for the axis is kept, with its gain, rather than built again from
    // defaults.
    rigController.SynchronizeControllers();
    EXPECT_EQ(rigController.GetController("Aim")->gain, 3);
    EXPECT_FALSE(rigController.SetInput("Missing", [] { return 1.0f; }));
}

} // namespace
} // namespace engine
