/*
 * Tests the solvers that adjust a whole biped: foot grounding, effector-driven body IK, recoil and
 * hit reactions. The grounding tests swap the world's raycaster for a computed floor with known
 * heights, then step frames, because a probe's answer is read one frame after it is cast. Recoil
 * and hit reactions sit beside a BipedIK on the same character, and their effect is read from the
 * bones it moves or from its enabled state. Positions taken before an action serve as the rest
 * pose for later comparison.
 */
#include "engine/ik/BipedIK.h"
#include "engine/ik/FootGrounding.h"
#include "engine/ik/HitReaction.h"
#include "engine/ik/Recoil.h"
#include "tests/support/BipedFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::BipedRig;
using engine::testing::TestWorld;

namespace {

// Flat ground at y = 0 with a 0.2 m step where x < 0 (under the left foot).
bool StepGround(const Vector3& origin, const Vector3& direction, float maxDistance, int,
                GroundProbeHit& hit) {
    // A level or rising ray can't reach the floor, and leaving here also keeps the division below
    // from dividing by zero.
    if (direction.y >= 0) return false;
    float height = origin.x < 0 ? 0.2f : 0.0f;
    // From a height of 1 straight down over the step, this is (1 - 0.2) / 1 = 0.8.
    float distance = (origin.y - height) / -direction.y;
    // Negative means the ray starts below the surface. On a miss the hit is left untouched.
    if (distance < 0 || distance > maxDistance) return false;
    hit.point = origin + direction * distance;
    hit.normal = Vector3::up;
    hit.distance = distance;
    return true;
}

class FootGroundingTest : public ::testing::Test {
protected:
    TestWorld world;
    BipedRig rig = BipedRig::Make(world);
    FootGrounding& grounding = rig.character->AddComponent<FootGrounding>();
    // Raised by the raycaster installed in SetUp. A test that installs another one no longer
    // counts here.
    int rays = 0;

    void SetUp() override {
        world.world().System<GroundProbes>().SetRaycaster(
            [this](const Vector3& o, const Vector3& d, float m, int mask, GroundProbeHit& h) {
                ++rays;
                return StepGround(o, d, m, mask, h);
            });
        grounding.pelvis = Ref<Transform>(rig.hips);
        // The left leg comes first, so index 0 is the foot over the step.
        grounding.SetLegs(
            {{Ref<Transform>(rig.leftThigh), Ref<Transform>(rig.leftShin), Ref<Transform>(rig.leftFoot)},
             {Ref<Transform>(rig.rightThigh), Ref<Transform>(rig.rightShin), Ref<Transform>(rig.rightFoot)}});
    }
};

} // namespace

TEST_F(FootGroundingTest, LiftsAFootOntoATwentyCentimetreStep) {
    // The ankle rests above the sole, so expected heights are this value plus the height of the
    // ground.
    float ankle = rig.leftFoot->position().y;
    Vector3 hips = rig.hips->position();
    // Gives the foot time to settle at its full offset.
    world.Seconds(1.0f);
    EXPECT_NEAR(rig.leftFoot->position().y, ankle + 0.2f, 0.005f);
    EXPECT_NEAR(rig.rightFoot->position().y, ankle, 0.001f);
    // The pelvis follows the lowest foot, which stays on the floor.
    EXPECT_NEAR(rig.hips->position().y, hips.y, 0.001f);
    EXPECT_TRUE(grounding.isGrounded(0));
}

TEST_F(FootGroundingTest, CastsOneBatchedRayPerFootPerFrameReadOnTheNextFrame) {
    GroundProbes& probes = world.world().System<GroundProbes>();
    world.Frames(1);
    // One ray for each of the two feet, both sent in the same batch.
    EXPECT_EQ(rays, 2);
    EXPECT_EQ(probes.batchesRun(), 1);
    // The first frame had no answers yet.
    EXPECT_EQ(grounding.legOffset(0), 0);
    world.Frames(1);
    EXPECT_GT(grounding.legOffset(0), 0);
    // Makes ten frames in all: 20 rays in 10 batches of two.
    world.Frames(8);
    EXPECT_EQ(rays, 20);
    EXPECT_EQ(probes.batchesRun(), 10);
    EXPECT_EQ(probes.lastBatchSize(), 2);
}

TEST_F(FootGroundingTest, LowersThePelvisForAFootOverLowerGround) {
    world.world().System<GroundProbes>().SetRaycaster(
        [](const Vector3& o, const Vector3& d, float m, int mask, GroundProbeHit& h) {
            bool hit = StepGround(o, d, m, mask, h);
            // Puts the floor at -0.15 on the right, while the left foot keeps its 0.2 step.
            if (o.x > 0) h.point.y -= 0.15f; // a dip under the right foot
            return hit;
        });
    float ankle = rig.rightFoot->position().y;
    float hips = rig.hips->position().y;
    world.Seconds(1.5f);
    // The pelvis sinks by 0.15 to let the right foot reach down. The left foot still stands on the
    // step, so it ends 0.35 closer to the hips than at rest.
    EXPECT_NEAR(rig.hips->position().y, hips - 0.15f, 0.005f);
    EXPECT_NEAR(rig.rightFoot->position().y, ankle - 0.15f, 0.005f);
    EXPECT_NEAR(rig.leftFoot->position().y, ankle + 0.2f, 0.005f);
}

TEST(BipedIKTest, HandsAndBodyFollowTheirEffectors) {
    TestWorld world;
    BipedRig rig = BipedRig::Make(world);
    BipedIK& body = rig.character->AddComponent<BipedIK>();
    // Disabled so that the single Solve below is the one that uses up the body offset.
    body.SetEnabled(false);
    body.SetReferences(BipedReferences::FindByNames(rig.root()));
    ASSERT_TRUE(body.references.IsComplete());
    EXPECT_EQ(body.EffectorBone(BipedEffector::LeftShoulder), rig.leftArm);

    Transform& handle = world.Create("Handle").transform();
    handle.SetPositionAndRotation(Vector3(0.3f, 1.2f, 0.4f), Quaternion::Euler(0, 30, 0));
    IKEffector& hand = body.effector(BipedEffector::RightHand);
    hand.target = Ref<Transform>(&handle);
    hand.positionWeight = 1;
    hand.rotationWeight = 1;
    IKEffector& pelvis = body.effector(BipedEffector::Body);
    pelvis.positionOffset = Vector3(0, -0.1f, 0);
    Vector3 hips = rig.hips->position();
    Vector3 leftHand = rig.leftHand->position();
    body.Solve();
    // The hand reaches the handle although the body has dropped by 0.1, so the arm must make up
    // for the body's shift.
    EXPECT_LT(Vector3::Distance(rig.rightHand->position(), handle.position()), 0.001f);
    EXPECT_TRUE(rig.rightHand->rotation() == handle.rotation());
    EXPECT_TRUE(rig.hips->position() == hips + Vector3(0, -0.1f, 0));
    // An effector without weight goes along with the body; the offset is used once.
    EXPECT_TRUE(rig.leftHand->position() == leftHand + Vector3(0, -0.1f, 0));
    EXPECT_TRUE(pelvis.positionOffset == Vector3::zero);
}

TEST(RecoilTest, KicksTheHandEffectorAfterAShotAndSettles) {
    TestWorld world;
    BipedRig rig = BipedRig::Make(world);
    BipedIK& body = rig.character->AddComponent<BipedIK>();
    // The IK stays enabled here, so stepping frames is enough to solve it.
    body.SetReferences(BipedReferences::FindByNames(rig.root()));
    Recoil& recoil = rig.character->AddComponent<Recoil>();
    // Recoil finds the BipedIK on its own character without being given it.
    ASSERT_EQ(recoil.ik(), &body);
    Vector3 rest = rig.rightHand->position();
    // Idle frames must leave the pose and the rotation offset as they were before a shot.
    world.Frames(2);
    EXPECT_TRUE(rig.rightHand->position() == rest);
    EXPECT_TRUE(recoil.rotationOffset() == Quaternion::identity);

    recoil.Fire(1);
    world.Frames(3); // 0.05 s: the peak of the kick
    Vector3 kicked = rig.rightHand->position() - rest;
    EXPECT_LT(kicked.z, -0.04f); // back, in the hand's frame (the hand faces +Z)
    EXPECT_GT(Quaternion::Angle(recoil.rotationOffset(), Quaternion::identity), 8);
    EXPECT_FALSE(recoil.isFinished());
    // Takes the time since the shot to 0.35 s, by which the kick must have died away completely.
    world.Seconds(0.3f);
    EXPECT_TRUE(recoil.isFinished());
    EXPECT_LT(Vector3::Distance(rig.rightHand->position(), rest), 1e-4f);
    EXPECT_TRUE(recoil.rotationOffset() == Quaternion::identity);
}

TEST(HitReactionTest, AHitOnAKnownColliderPushesItsEffectorsAlongTheForce) {
    TestWorld world;
    BipedRig rig = BipedRig::Make(world);
    BipedIK& body = rig.character->AddComponent<BipedIK>();
    body.SetReferences(BipedReferences::FindByNames(rig.root()));
    HitReaction& reaction = rig.character->AddComponent<HitReaction>();
    // Plain components do as colliders, because a hit is matched to its point by which component
    // was struck.
    Component& chestPart = rig.chest->gameObject().AddComponent<Component>();
    Component& other = rig.head->gameObject().AddComponent<Component>();
    HitReaction::HitPoint point;
    point.collider = Ref<Component>(&chestPart);
    point.effectorLinks = {{BipedEffector::Body, 1}};
    point.boneLinks = {{Ref<Transform>(rig.chest), 1}};
    reaction.hitPoints.push_back(point);
    Vector3 hips = rig.hips->position();

    // The head's component belongs to no hit point, so this hit must start nothing.
    reaction.Hit(other, Vector3(0, 0, 5), rig.head->position());
    world.Frames(3);
    EXPECT_FALSE(reaction.inProgress());
    EXPECT_TRUE(rig.hips->position() == hips);

    // Lands above and behind the chest's origin while pushing along +Z, so it tips the chest's top
    // forward as well as moving the body.
    reaction.Hit(chestPart, Vector3(0, 0, 5), rig.chest->position() + Vector3(0, 0.1f, -0.1f));
    world.Frames(6);
    EXPECT_TRUE(reaction.inProgress());
    EXPECT_GT(rig.hips->position().z, hips.z + 0.05f);
    // The top of the chest gives way along the force.
    EXPECT_GT((rig.chest->rotation() * Vector3::up).z, 0.05f);
    world.Seconds(0.5f);
    EXPECT_FALSE(reaction.inProgress());
    EXPECT_LT(Vector3::Distance(rig.hips->position(), hips), 1e-4f);
}

TEST(HitReactionTest, AsTheOnlyUserOfItsIKItSwitchesTheIKOnAtEachHitAndOffWhenTheCheckFindsTheHitOld) {
    TestWorld world;
    BipedRig rig = BipedRig::Make(world);
    // Inactive while the parts are put together, so onlyIKUser and the references are set before
    // the character comes to life.
    rig.character->SetActive(false);
    BipedIK& body = rig.character->AddComponent<BipedIK>();
    body.SetReferences(BipedReferences::FindByNames(rig.root()));
    HitReaction& reaction = rig.character->AddComponent<HitReaction>();
    reaction.onlyIKUser = true;
    Component& part = rig.chest->gameObject().AddComponent<Component>();
    rig.character->SetActive(true);
    world.Seconds(1.1f);
    EXPECT_FALSE(body.enabled()) << "the check scheduled at start";

    // No hit points are set up in this test; the IK is switched on all the same.
    reaction.Hit(part, Vector3(0, 0, 1), rig.chest->position());
    EXPECT_TRUE(body.enabled());
    world.Seconds(0.5f);
    reaction.Hit(part, Vector3(0, 0, 1), rig.chest->position()); // during the pending check
    // Reaches 1.1 s after the first hit. The check has run by then, but the second hit was only
    // about half a second old.
    world.Seconds(0.6f);
    EXPECT_TRUE(body.enabled()) << "the check came before the later hit was 1 s old";
    world.Seconds(1.5f);
    EXPECT_TRUE(body.enabled()) << "no second check was scheduled";
}
