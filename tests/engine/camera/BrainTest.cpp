/*
 * Checks which virtual camera drives the real one and how the view moves between them. Tests add
 * cameras with priorities and positions, run frames of known length and read the brain's own
 * transform, which is where the chosen or blended view ends up. Positions lie on simple axes and
 * most blends are linear, so the expected view is the distance times the share of the blend that
 * has passed. The last tests put a manager between brain and cameras, which picks and blends its
 * own children.
 */
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraManager.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class Brains : public ::testing::Test {
protected:
    Brains() {
        GameObject& object = world.Create("Main Camera");
        camera = &object.AddComponent<Camera>();
        brain = &object.AddComponent<CameraBrain>();
        // A linear one-second blend makes elapsed seconds equal to the share of the way covered.
        brain->defaultBlend = CameraBlendDefinition(BlendStyle::Linear, 1.0f);
        // Records each change as new camera first, old camera second.
        brain->cameraActivated.Add(
            [this](VirtualCameraBase* to, VirtualCameraBase* from) { activations.emplace_back(to, from); });
    }
    VirtualCamera& Make(const char* name, int priority, const Vector3& position,
                        Transform* parent = nullptr) {
        GameObject& object = world.Create(name, parent);
        // Placed before the camera component exists, so the camera starts out in its final
        // position.
        object.transform().SetPosition(position);
        auto& camera = object.AddComponent<VirtualCamera>();
        camera.SetPriority(priority);
        return camera;
    }
    Vector3 position() const { return brain->transform().position(); }

    testing::TestWorld world;
    Camera* camera;
    CameraBrain* brain;
    std::vector<std::pair<VirtualCameraBase*, VirtualCameraBase*>> activations;
};

TEST_F(Brains, TheHighestPriorityEnabledCameraGoesLive) {
    VirtualCamera& low = Make("Low", 5, Vector3(0, 0, 0));
    VirtualCamera& high = Make("High", 20, Vector3(10, 0, 0));
    world.Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), &high);
    EXPECT_TRUE(high.isLive());
    EXPECT_FALSE(low.isLive());
    EXPECT_EQ(position(), Vector3(10, 0, 0)) << "the first camera cuts in";
    EXPECT_FALSE(brain->isBlending());

    high.gameObject().SetActive(false);
    world.Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), &low);
    high.gameObject().SetActive(true);
    // Back in play but now below Low's 5, so its return must not change the choice.
    high.SetPriority(0);
    world.Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), &low);
    ASSERT_GE(activations.size(), 2u);
    using Change = std::pair<VirtualCameraBase*, VirtualCameraBase*>;
    // The first activation has no camera to come from, so its second entry is null.
    EXPECT_EQ(activations[0], Change(&high, nullptr));
    EXPECT_EQ(activations[1], Change(&low, &high));
}

TEST_F(Brains, ATieGoesToTheMostRecentlyEnabled) {
    VirtualCamera& first = Make("First", 10, Vector3(0, 0, 0));
    VirtualCamera& second = Make("Second", 10, Vector3(5, 0, 0));
    world.Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), &second);
    // Switching off and on counts as newly enabled, which wins the tie without a change of
    // priority.
    first.SetEnabled(false);
    first.SetEnabled(true);
    world.Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), &first);
    // Has the same effect on the tie while the camera stays enabled.
    second.Prioritize();
    world.Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), &second);
}

TEST_F(Brains, ABlendRunsForItsTime) {
    VirtualCamera& a = Make("A", 10, Vector3(0, 0, 0));
    a.lens.fieldOfView = 40;
    world.Frames(1);
    VirtualCamera& b = Make("B", 20, Vector3(10, 0, 0));
    b.lens.fieldOfView = 80;
    // The frame in which B goes live already counts towards the blend: a quarter of 10 is 2.5.
    world.Frames(1, 0.25f); // goes live, blend at 0.25 s
    EXPECT_TRUE(brain->isBlending());
    EXPECT_NEAR(position().x, 2.5f, 1e-3f);
    world.Frames(1, 0.25f);
    EXPECT_NEAR(position().x, 5.0f, 1e-3f);
    // The lens blends along with the position: halfway between 40 and 80 is 60.
    EXPECT_NEAR(camera->fieldOfView(), 60, 1e-3f);
    // Brings the blend to 0.99 s, just short of its end. The 0.02 s frame below takes it to 1.01
    // s.
    world.Frames(2, 0.245f); // frames longer than a third of a second are cut short by the world
    EXPECT_TRUE(brain->isBlending());
    world.Frames(1, 0.02f);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_EQ(position(), Vector3(10, 0, 0));
    EXPECT_NEAR(camera->fieldOfView(), 80, 1e-4f);
    (void)a;
}

TEST(BrainDefaults, TheDefaultBlendEasesInAndOutOverTwoSeconds) {
    testing::TestWorld world;
    GameObject& object = world.Create("Main Camera");
    object.AddComponent<Camera>();
    auto& brain = object.AddComponent<CameraBrain>();
    EXPECT_EQ(brain.defaultBlend.style, BlendStyle::EaseInOut);
    EXPECT_FLOAT_EQ(brain.defaultBlend.time, 2.0f);
    auto make = [&](const char* name, int priority, float x) {
        GameObject& cameraObject = world.Create(name);
        cameraObject.transform().SetPosition(Vector3(x, 0, 0));
        cameraObject.AddComponent<VirtualCamera>().SetPriority(priority);
    };
    make("A", 10, 0);
    world.Frames(1);
    make("B", 20, 10);
    world.Frames(1, 0.25f);
    // A quarter of the way in time is less than a quarter of the way (eased in) ...
    const float quarter = brain.transform().position().x;
    EXPECT_GT(quarter, 0.0f);
    EXPECT_LT(quarter, 2.5f);
    // One of the two seconds has passed. The ease is symmetric, so here it meets the straight
    // line.
    world.Frames(3, 0.25f);
    EXPECT_NEAR(brain.transform().position().x, 5.0f, 1e-3f) << "half the time, half the way";
    // Now at 1.75 s. The next two frames bring it to 2.0 s and then safely past the end.
    world.Frames(3, 0.25f);
    EXPECT_GT(brain.transform().position().x, 7.5f) << "... and the last quarter eases out";
    EXPECT_TRUE(brain.isBlending());
    world.Frames(1, 0.25f);
    world.Frames(1, 0.02f);
    EXPECT_FALSE(brain.isBlending()) << "over after two seconds";
    EXPECT_EQ(brain.transform().position(), Vector3(10, 0, 0));
}

TEST_F(Brains, CustomBlendsAndCutsOverrideTheDefault) {
    Make("A", 10, Vector3(0, 0, 0));
    world.Frames(1);
    // Custom blends are matched by the object names of the camera being left and the one being
    // entered.
    brain->customBlends.push_back({"A", "B", CameraBlendDefinition(BlendStyle::Cut, 0)});
    brain->customBlends.push_back(
        {CameraBrain::kAnyCamera, "C", CameraBlendDefinition(BlendStyle::Linear, 4)});
    Make("B", 20, Vector3(10, 0, 0));
    world.Frames(1, 0.1f);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_EQ(position(), Vector3(10, 0, 0));
    Make("C", 30, Vector3(20, 0, 0));
    // One second of four is a quarter of the way from 10 to 20, so 12.5. The default blend would
    // be finished by now.
    world.Frames(4, 0.25f);
    ASSERT_TRUE(brain->isBlending());
    EXPECT_FLOAT_EQ(brain->activeBlend()->duration(), 4);
    EXPECT_NEAR(position().x, 12.5f, 1e-3f);
}

TEST_F(Brains, AnInterruptedBlendStartsFromWhereTheViewIs) {
    Make("A", 10, Vector3(0, 0, 0));
    world.Frames(1);
    VirtualCamera& b = Make("B", 20, Vector3(10, 0, 0));
    world.Frames(2, 0.25f);
    EXPECT_NEAR(position().x, 5, 1e-3f);
    // The new blend starts at 5 and is halfway to 0 after half a second, at 2.5. Starting from B's
    // own position would give 5.
    b.SetPriority(0); // back to A, from the middle
    world.Frames(2, 0.25f);
    EXPECT_TRUE(brain->isBlending());
    EXPECT_NEAR(position().x, 2.5f, 1e-3f);
}

class Rig : public CameraManager {
public:
    bool aiming = false;
    // The test sets both cameras before the first frame; until then the choice would be null.
    VirtualCameraBase* aim = nullptr;
    VirtualCameraBase* free = nullptr;
    // Ignores the up vector and frame time it is given, so the flag alone decides.
    VirtualCameraBase* ChooseCurrentCamera(const Vector3&, float) override { return aiming ? aim : free; }
};

TEST_F(Brains, AManagerChoosesItsLiveChildEachFrame) {
    GameObject& target = world.Create("Player");
    target.transform().SetPosition(Vector3(0, 0, 50));
    GameObject& rigObject = world.Create("Rig");
    auto& rig = rigObject.AddComponent<Rig>();
    rig.SetFollow(&target.transform());
    // With a cut, a change of child shows in full in the same frame.
    rig.defaultBlend = CameraBlendDefinition(BlendStyle::Cut, 0);
    // Parenting under the rig's transform is what makes these two its children.
    VirtualCamera& free = Make("Free", 10, Vector3(1, 0, 0), &rigObject.transform());
    VirtualCamera& aim = Make("Aim", 0, Vector3(2, 0, 0), &rigObject.transform());
    rig.free = &free;
    rig.aim = &aim;
    // A child never competes at the top level, whatever its priority.
    Make("Other", 5, Vector3(9, 0, 0));
    world.Frames(1);
    // The brain sees only the manager as its active camera, while the view comes from the
    // manager's live child.
    EXPECT_EQ(brain->activeVirtualCamera(), &rig);
    EXPECT_EQ(rig.liveChild(), &free);
    EXPECT_EQ(position(), Vector3(1, 0, 0));
    EXPECT_TRUE(free.isLive());
    EXPECT_FALSE(aim.isLive());
    EXPECT_EQ(aim.follow(), &target.transform()) << "children follow the manager's target";

    rig.aiming = true;
    world.Frames(1);
    EXPECT_EQ(rig.liveChild(), &aim);
    EXPECT_EQ(position(), Vector3(2, 0, 0));
    EXPECT_TRUE(aim.isLive());
    EXPECT_FALSE(free.isLive());
}

TEST_F(Brains, TheDefaultManagerPicksTheHighestPriorityChild) {
    GameObject& rigObject = world.Create("Rig");
    auto& manager = rigObject.AddComponent<CameraManager>();
    manager.defaultBlend = CameraBlendDefinition(BlendStyle::Linear, 1);
    VirtualCamera& a = Make("A", 10, Vector3(0, 0, 0), &rigObject.transform());
    VirtualCamera& b = Make("B", 5, Vector3(4, 0, 0), &rigObject.transform());
    world.Frames(1);
    EXPECT_EQ(manager.liveChild(), &a);
    b.SetPriority(11);
    // B's 11 beats A's 10. Half of the manager's one-second blend has passed, so the view is
    // halfway from 0 to 4.
    world.Frames(2, 0.25f);
    EXPECT_EQ(manager.liveChild(), &b);
    // This blend belongs to the manager; the brain's active camera has not changed.
    EXPECT_TRUE(manager.isBlending());
    EXPECT_NEAR(position().x, 2, 1e-3f);
}

} // namespace
} // namespace engine
