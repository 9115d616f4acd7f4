/*
 * Measures how closely the aim and look-at solvers point a transform at a target, by the angle
 * between its forward and the target direction. The solvers are disabled as components, so bones
 * move when a test calls Solve. The aim tests share a fixture in which a chain from spine to
 * forearm carries a muzzle on the right hand; the look-at test builds its own rig.
 */
#include "engine/ik/AimIK.h"
#include "engine/ik/LookAtIK.h"
#include "tests/support/BipedFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::BipedRig;
using engine::testing::TestWorld;

namespace {

class AimSolverTest : public ::testing::Test {
protected:
    TestWorld world;
    BipedRig rig = BipedRig::Make(world);
    AimIK& aim = rig.character->AddComponent<AimIK>();
    Transform& gun = world.Create("Muzzle", rig.rightHand).transform();
    Transform& goal = world.Create("Goal").transform();

    void SetUp() override {
        aim.SetEnabled(false);
        // A gun held forward in the right hand.
        gun.SetLocalPosition(Vector3(0, -0.05f, 0.2f));
        // Listed from the spine outward. The muzzle hangs below the last bone, so turning any of
        // them swings it.
        aim.SetChain({rig.spine, rig.chest, rig.rightArm, rig.rightForearm});
        aim.SetAimTransform(&gun);
        aim.target = Ref<Transform>(&goal);
    }
    // The caller picks the viewpoint because solving moves the muzzle as well as turning it.
    float AngleToGoal(const Vector3& from) const {
        return Vector3::Angle(gun.forward(), goal.position() - from);
    }
};

} // namespace

TEST_F(AimSolverTest, PointsTheAimTransformAtTheTargetWithinADegree) {
    Vector3 goals[] = {Vector3(2, 1.5f, 5), Vector3(-3, 0.5f, 4), Vector3(0, 4, 2), Vector3(4, 1, 1)};
    // The rig isn't reset between goals, so each solve starts from the pose the previous one left.
    for (const Vector3& at : goals) {
        goal.SetPosition(at);
        aim.Solve();
        EXPECT_LT(AngleToGoal(gun.position()), 1.0f) << at.x << " " << at.y << " " << at.z;
    }
}

TEST_F(AimSolverTest, HalfWeightTurnsHalfWay) {
    goal.SetPosition(Vector3(3, 1.4f, 3));
    // Has to be read before Solve, which changes it.
    Vector3 unsolved = gun.forward();
    ASSERT_GT(AngleToGoal(gun.position()), 30);
    aim.weight = 0.5f;
    aim.Solve();
    // As far from where it pointed as from the target (seen from where the gun is now).
    float turned = Vector3::Angle(unsolved, gun.forward());
    float left = AngleToGoal(gun.position());
    EXPECT_GT(turned, 15);
    EXPECT_NEAR(turned, left, 1.0f);
    // The two parts add up to the whole angle when the turn goes straight toward the target,
    // without swerving aside.
    EXPECT_NEAR(turned + left, Vector3::Angle(unsolved, goal.position() - gun.position()), 0.1f);
}

TEST_F(AimSolverTest, ClampWeightLimitsTheTurnTowardATargetBehind) {
    goal.SetPosition(Vector3(0, 1.4f, -5));
    // The target lies about 180 degrees behind, and a clamp of 0.5 stops the turn near 90.
    aim.clampWeight = 0.5f;
    aim.Solve();
    EXPECT_NEAR(Vector3::Angle(gun.forward(), Vector3::forward), 90, 4.0f);
}

TEST(LookAtSolverTest, TurnsTheHeadToTheTargetAndTheSpinePartWay) {
    TestWorld world;
    BipedRig rig = BipedRig::Make(world);
    LookAtIK& look = rig.character->AddComponent<LookAtIK>();
    look.SetEnabled(false);
    look.SetBones({rig.spine, rig.chest}, rig.head);
    look.position = rig.head->position() + Vector3(3, 0.5f, 3);
    look.Solve();
    // Taken again after solving, since the turning spine carries the head along.
    Vector3 toTarget = look.position - rig.head->position();
    EXPECT_LT(Vector3::Angle(rig.head->forward(), toTarget), 1.0f);
    float chestTurn = Vector3::Angle(rig.chest->forward(), Vector3::forward);
    EXPECT_GT(chestTurn, 10);
    EXPECT_LT(chestTurn, 40);

    // Weight 0: nothing moves.
    rig.head->SetLocalRotation(Quaternion::identity);
    look.weight = 0;
    look.Solve();
    EXPECT_TRUE(rig.head->localRotation() == Quaternion::identity);
}
