#include "engine/ik/IKSystem.h"
#include "engine/anim/Animator.h"
#include "engine/ik/AimIK.h"
#include "tests/support/BipedFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::BipedRig;
using engine::testing::TestWorld;

namespace {

// Reads the pose in Update and in LateUpdate, and turns the spine in Update.
class PoseReader : public Component {
public:
    Transform* bone = nullptr;
    Quaternion inUpdate, inLateUpdate;
    void Update() override { inUpdate = bone->localRotation(); }
    void LateUpdate() override { inLateUpdate = bone->localRotation(); }
};

} // namespace

TEST(IKSystemTest, SolvesAfterLateUpdateAndPutsTheBonesBackBeforeTheAnimationStep) {
    TestWorld world;
    BipedRig rig = BipedRig::Make(world);
    AimIK& aim = rig.character->AddComponent<AimIK>();
    Transform& muzzle = world.Create("Muzzle", rig.chest).transform();
    aim.SetChain({rig.chest});
    aim.SetAimTransform(&muzzle);
    aim.position = rig.chest->position() + Vector3(5, 0, 5);
    PoseReader& reader = world.Create("Reader").AddComponent<PoseReader>();
    reader.bone = rig.chest;

    world.Frames(1);
    EXPECT_TRUE(reader.inLateUpdate == Quaternion::identity); // not solved yet in LateUpdate
    EXPECT_NEAR(Quaternion::Angle(rig.chest->localRotation(), Quaternion::identity), 45, 0.5f);
    world.Frames(1);
    // Update sees what was drawn; the solve then starts again from the unsolved pose.
    EXPECT_NEAR(Quaternion::Angle(reader.inUpdate, Quaternion::identity), 45, 0.5f);
    EXPECT_TRUE(reader.inLateUpdate == Quaternion::identity);
    EXPECT_NEAR(Quaternion::Angle(rig.chest->localRotation(), Quaternion::identity), 45, 0.5f);

    aim.fixTransforms = false;
    world.Frames(2);
    EXPECT_FALSE(reader.inLateUpdate == Quaternion::identity);
}

TEST(IKSystemTest, RunsEnabledSolversBySolveOrderAndLeavesDisabledOnesToTheGame) {
    TestWorld world;
    BipedRig rig = BipedRig::Make(world);
    std::vector<std::string> order;
    AimIK& late = rig.character->AddComponent<AimIK>();
    AimIK& early = rig.character->AddComponent<AimIK>();
    AimIK& manual = rig.character->AddComponent<AimIK>();
    late.SetSolveOrder(5);
    early.SetSolveOrder(-5);
    manual.SetEnabled(false);
    late.onPostSolve.Add([&] { order.push_back("late"); });
    early.onPostSolve.Add([&] { order.push_back("early"); });
    manual.onPostSolve.Add([&] { order.push_back("manual"); });
    world.Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(world.world().System<IKSystem>().solverCount(), 2u);
    manual.Solve();
    EXPECT_EQ(order.back(), "manual");
}

TEST(IKSystemTest, LeavesTheBonesAloneWhileTheirAnimatorIsOff) {
    TestWorld world;
    BipedRig rig = BipedRig::Make(world);
    Animator& animator = rig.character->AddComponent<Animator>();
    int solves = 0;
    AimIK& aim = rig.character->AddComponent<AimIK>();
    aim.onPostSolve.Add([&] { ++solves; });
    world.Frames(2);
    EXPECT_EQ(solves, 2);
    animator.SetEnabled(false); // a ragdoll took the bones
    world.Frames(2);
    EXPECT_EQ(solves, 2);
    EXPECT_FALSE(aim.runsByItself());
    aim.Solve(); // by hand it still solves
    EXPECT_EQ(solves, 3);
    animator.SetEnabled(true);
    world.Frames(1);
    EXPECT_EQ(solves, 4);
}
