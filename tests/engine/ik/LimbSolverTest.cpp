/*
 * Solves a leg and a four-bone chain toward goals and measures where the bones end up. The leg
 * tests share a fixture whose solver is disabled, so the pose changes only when a test calls
 * Solve() itself. The chain test also runs world frames, to compare the solve an enabled solver
 * gets by itself with one made by hand.
 */
#include "engine/ik/ChainIK.h"
#include "engine/ik/TwoBoneIK.h"
#include "tests/support/BipedFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::BipedRig;
using engine::testing::TestWorld;

namespace {

class LimbSolverTest : public ::testing::Test {
protected:
    TestWorld world;
    BipedRig rig = BipedRig::Make(world);
    // Members initialise in declaration order: the rig is built in the world, then the solver is
    // added to the rig's character.
    TwoBoneIK& leg = rig.character->AddComponent<TwoBoneIK>();

    void SetUp() override {
        leg.SetEnabled(false);
        leg.SetBones(rig.leftThigh, rig.leftShin, rig.leftFoot);
    }
};

float LengthOf(const Transform& a, const Transform& b) {
    return Vector3::Distance(a.position(), b.position());
}

} // namespace

TEST_F(LimbSolverTest, ReachesAReachableTargetWithinAMillimetre) {
    float thigh = LengthOf(*rig.leftThigh, *rig.leftShin);
    float shin = LengthOf(*rig.leftShin, *rig.leftFoot);
    Vector3 hip = rig.leftThigh->position();
    // The goals lie between 0.5 and about 0.81 from the hip, the last one above it, and no frame
    // runs between the solves.
    Vector3 goals[] = {hip + Vector3(0, -0.6f, 0.2f), hip + Vector3(0.3f, -0.5f, 0.1f),
                       hip + Vector3(0, -0.2f, 0.5f), hip + Vector3(-0.1f, -0.8f, -0.1f),
                       hip + Vector3(0, 0.3f, 0.4f)};
    for (const Vector3& goal : goals) {
        leg.position = goal;
        leg.Solve();
        EXPECT_LT(Vector3::Distance(rig.leftFoot->position(), goal), 0.001f)
            << goal.x << " " << goal.y << " " << goal.z;
        // The bones keep their lengths.
        EXPECT_NEAR(LengthOf(*rig.leftThigh, *rig.leftShin), thigh, 1e-4f);
        EXPECT_NEAR(LengthOf(*rig.leftShin, *rig.leftFoot), shin, 1e-4f);
    }
}

TEST_F(LimbSolverTest, PointsAtAnUnreachableTargetWithTheLimbStretched) {
    Vector3 hip = rig.leftThigh->position();
    float reach = LengthOf(*rig.leftThigh, *rig.leftShin) + LengthOf(*rig.leftShin, *rig.leftFoot);
    // Even the nearest offset is about 2.45 long, so the foot must stop at full reach on the line
    // to the target.
    for (const Vector3& offset : {Vector3(0, -3, 0), Vector3(2, -1, 1), Vector3(0, 0, 4)}) {
        leg.position = hip + offset;
        leg.Solve();
        Vector3 limb = rig.leftFoot->position() - hip;
        EXPECT_LT(Vector3::Angle(limb, offset), 0.1f);
        EXPECT_NEAR(limb.Magnitude(), reach, 0.001f);
    }
}

TEST_F(LimbSolverTest, KeepsTheKneeForwardAndFollowsABendGoal) {
    Vector3 hip = rig.leftThigh->position();
    leg.position = hip + Vector3(0, -0.6f, 0);
    leg.Solve();
    EXPECT_GT(rig.leftShin->position().z, hip.z + 0.05f); // the knee keeps bending the way it did
    Transform& pole = world.Create("Pole").transform();
    pole.SetPosition(hip + Vector3(1, -0.3f, 0));
    // The pole stands to the side, along x, so the knee must swing that way while the foot stays
    // on the same target.
    leg.bendGoal = Ref<Transform>(&pole);
    leg.Solve();
    EXPECT_GT(rig.leftShin->position().x, hip.x + 0.05f);
    EXPECT_LT(Vector3::Distance(rig.leftFoot->position(), leg.position), 0.001f);
}

TEST_F(LimbSolverTest, WeightsBlendPositionAndRotation) {
    Vector3 start = rig.leftFoot->position();
    Vector3 goal = start + Vector3(0, 0.2f, 0.1f);
    leg.position = goal;
    leg.positionWeight = 0.5f;
    leg.rotation = Quaternion::Euler(40, 0, 0);
    leg.rotationWeight = 1;
    leg.Solve();
    // Half weight leaves the foot midway, at start + (0, 0.1, 0.05); the rotation has its own
    // weight and arrives in full.
    EXPECT_LT(Vector3::Distance(rig.leftFoot->position(), (start + goal) * 0.5f), 0.001f);
    EXPECT_TRUE(rig.leftFoot->rotation() == Quaternion::Euler(40, 0, 0));
}

TEST(ChainIKTest, ReachesItsIKPositionAndCallsItsPostUpdateCallback) {
    TestWorld world;
    Transform* parent = nullptr;
    std::vector<Transform*> bones;
    for (int i = 0; i < 4; ++i) {
        std::string name = "Bone";
        name += static_cast<char>('0' + i);
        Transform& bone = world.Create(name, parent).transform();
        // The segments are about 0.50, 0.51 and 0.52 long, 1.53 in all, so the first goal, 1.23
        // from the root, is in reach and (0, -5, 0), 7 away, is not.
        bone.SetLocalPosition(i == 0 ? Vector3(0, 2, 0) : Vector3(0.3f, -0.4f, 0.05f * i));
        bones.push_back(&bone);
        parent = &bone;
    }
    ChainIK& chain = bones[0]->gameObject().AddComponent<ChainIK>();
    chain.SetBones(bones);
    ASSERT_EQ(chain.points().size(), 4u);
    EXPECT_TRUE(chain.position == bones.back()->position());
    int calls = 0;
    Vector3 footAtCallback;
    chain.onPostUpdate().Add([&] {
        ++calls;
        // Captured inside the callback and compared later, this shows the bones were already in
        // their final place when it ran.
        footAtCallback = chain.points().back().transform->position();
    });

    chain.position = Vector3(0.6f, 1.0f, 0.4f);
    world.Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_LT(Vector3::Distance(bones.back()->position(), chain.position), 0.001f);
    EXPECT_TRUE(footAtCallback == bones.back()->position());

    // Out of reach: stretched toward it.
    chain.position = Vector3(0, -5, 0);
    // Disabled first, so the count rises from 1 to 2 through the manual Solve() alone.
    chain.SetEnabled(false);
    chain.Solve();
    EXPECT_EQ(calls, 2);
    EXPECT_LT(Vector3::Angle(bones.back()->position() - bones[0]->position(),
                             chain.position - bones[0]->position()),
              0.1f);
    world.Frames(1);
    EXPECT_EQ(calls, 2); // disabled: no solve of its own
}
