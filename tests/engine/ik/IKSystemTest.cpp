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

// Moves one bone by a fixed step each solve, as the feet's grounding lowers the pelvis.
class Nudge : public IKSolver {
public:
    explicit Nudge(int order) : IKSolver(order) {}
    Transform* bone = nullptr;
    Vector3 step;

protected:
    void OnSolve() override { bone->SetPosition(bone->position() + step); }
    void CollectBones(std::vector<Transform*>& out) const override { out.push_back(bone); }
};

} // namespace

TEST(IKSystemTest, SolversSharingABoneStartFromTheUnsolvedPoseEveryFrame) {
    // The grounding and the body solver both move the hips, which no clip may animate: each
    // frame must start from the hips as they were before the first of them, or the earlier
    // solver's step is kept and added again, and the hips sink out of the body frame by frame.
    TestWorld world;
    Transform& hips = world.Create("Hips").transform();
    hips.SetPosition(Vector3(0, 1, 0));
    GameObject& rigObject = world.Create("Rig");
    Nudge& feet = rigObject.AddComponent<Nudge>(-10);
    Nudge& body = rigObject.AddComponent<Nudge>(0);
    feet.bone = body.bone = &hips;
    feet.step = Vector3(0, -0.1f, 0);
    body.step = Vector3(0.2f, 0, 0);
    world.Frames(30);
    EXPECT_NEAR((hips.position() - Vector3(0.2f, 0.9f, 0)).Magnitude(), 0, 1e-4f)
        << "the hips at (" << hips.position().x << ", " << hips.position().y << ", " << hips.position().z
        << ") after 30 frames";
}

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
