/*
 * Runs the aim layer of a spawned animated skin on simulated input and time, then reads back its
 * flags, IK weights, recoil state and animation layers. AimScene builds the world and records each
 * aim toggle, and the tests press Hit, move the aim point and advance frames in between. Order
 * matters throughout: input and target changes show only after a frame has run, and time based
 * results are sampled just before and just after the moment they are due.
 */
#include "character/animation/WeaponAnimationSystem.h"
#include "engine/core/Mathf.h"
#include "tests/character/AnimatedSkin.h"
#include "tests/support/TestWorld.h"
#include "weapons/AbstractWeapon.h"
#include "world/building/AimTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;
using engine::testing::TestWorld;

namespace {

constexpr const char* kHit = "<Keyboard>/leftCtrl";

// Adds nothing to the base: the tests only need its OnShoot event and its IsManualTargeted flag.
class TestWeapon : public AbstractWeapon {};

// The animated skin at the origin facing +Z with its aim layer switched on, and the aim
// point 5 m away.
class AimScene {
public:
    TestWorld world;
    GameObject* skin = nullptr;
    WeaponAnimationSystem* aim = nullptr;
    Transform* target = nullptr;
    // The values OnAimToggled reported, in order, so a test can check both the direction and the
    // number of switches.
    std::vector<bool> toggles;

    // The aim point exists before the skin is instantiated, and the toggle listener is added
    // before the first frame runs, so a switch during that frame would be recorded too.
    AimScene() {
        world.input();
        GameObject& point = world.Create("AimTarget");
        point.AddComponent<BuildingSystem::AimTarget>();
        target = &point.transform();
        PlaceTarget(0);
        skin = &world.world().Instantiate(AnimatedSkin(), nullptr);
        aim = skin->GetComponent<CharacterReferencesHolder>()->WeaponAnimationSystem.get();
        aim->SetEnabled(true);
        WeaponAnimationSystem::OnAimToggled->Add([this](bool on) { toggles.push_back(on); });
        world.Frames(1);
    }

    // The aim point `degrees` to the body's right (negative: left), at chest height.
    void PlaceTarget(float degrees) {
        // The angle is measured from +Z towards +X, hence sine on x and cosine on z: 90 gives (5,
        // 1.4, 0) and -90 gives (-5, 1.4, 0).
        float r = degrees * Mathf::Deg2Rad;
        target->SetPosition(Vector3(std::sin(r) * 5, 1.4f, std::cos(r) * 5));
    }
    // The key stays down until ReleaseHit; the one frame lets the aim layer see the change before
    // the caller checks anything.
    void PressHit() {
        world.input().Press(kHit);
        world.Frames(1);
    }
    void ReleaseHit() {
        world.input().Release(kHit);
        world.Frames(1);
    }
};

class AimTest : public ::testing::Test, public AimScene {};

TEST_F(AimTest, HitStartsAimingAndTheArmIsFullyUpAfterTwoTenths) {
    ASSERT_FALSE(aim->IsAimOn);
    PressHit();
    EXPECT_TRUE(aim->IsAimOn);
    EXPECT_TRUE(aim->IsAimHolding);
    EXPECT_EQ(aim->SpineIkAim->weight, 1) << "the spine at once";
    EXPECT_EQ(toggles, std::vector<bool>{true});
    // 0.15 s plus the frame of the press is still short of the two tenths, so the arm is caught
    // between half and full weight. The next 0.06 s carries it past the end. The 0.01 s steps keep
    // both samples close to the intended times.
    world.Seconds(0.15f, 0.01f);
    EXPECT_FALSE(aim->IsAimFull);
    EXPECT_GT(aim->RightIkAim->weight, 0.5f);
    EXPECT_LT(aim->RightIkAim->weight, 1);
    world.Seconds(0.06f, 0.01f);
    EXPECT_TRUE(aim->IsAimFull);
    EXPECT_EQ(aim->RightIkAim->weight, 1);
}

TEST(AimZone, AfterTheGraceTimeTheAimZoneEndsAimingOnlyOutsideItsLimits) {
    // Each limit is enclosed by one degree on either side: the left one lies between -29 and -31,
    // the right one between 59 and 61. The zone is lopsided, so swapping the sign of the angle
    // would fail here.
    const struct {
        float degrees;
        bool ends;
    } cases[] = {{-31, true}, {61, true}, {-29, false}, {59, false}, {0, false}};
    for (const auto& k : cases) {
        AimScene scene;
        scene.PressHit();
        scene.ReleaseHit();
        // The target is straight ahead while the grace time of about one second runs out, so
        // aiming survives it. Only then does the target move, which leaves the zone as the sole
        // reason for aiming to end.
        scene.world.Seconds(1.05f);
        ASSERT_TRUE(scene.aim->IsAimOn) << k.degrees;
        scene.PlaceTarget(k.degrees);
        scene.world.Frames(2);
        EXPECT_EQ(scene.aim->IsAimOn, !k.ends) << k.degrees;
        // Two entries are the switch on and the switch off; one entry means that aiming is still
        // on.
        EXPECT_EQ(scene.toggles.size(), k.ends ? 2u : 1u) << k.degrees;
    }
}

TEST_F(AimTest, ReleasingHitEarlyKeepsAimingToTheEndOfTheGraceTime) {
    PressHit();
    world.Seconds(0.3f);
    // The target is far outside the zone before the release, so only the grace time can keep
    // aiming on. It still holds after 0.95 s and has run out 0.1 s later.
    PlaceTarget(-90);
    ReleaseHit();
    EXPECT_FALSE(aim->IsAimHolding);
    // The grace time runs from the release on.
    world.Seconds(0.95f);
    EXPECT_TRUE(aim->IsAimOn);
    world.Seconds(0.1f);
    EXPECT_FALSE(aim->IsAimOn);
    EXPECT_EQ(toggles, (std::vector<bool>{true, false}));

    // While Hit is held the zone is not tested at all.
    PressHit();
    // The target is still at -90 degrees and 2 s is well beyond the grace time, so the held key
    // alone keeps aiming on.
    world.Seconds(2);
    EXPECT_TRUE(aim->IsAimOn);
}

TEST_F(AimTest, EndingAimingKillsTheStartTweenSoTheArmNeverReportsFullAimAfterwards) {
    PressHit();
    // Aiming ends about halfway through the arm's rise. The following 0.3 s reaches past the time
    // the start tween would have finished, so a surviving tween would show up as full aim.
    world.Seconds(0.1f);
    aim->DisableAimAuto();
    world.Seconds(0.3f);
    EXPECT_FALSE(aim->IsAimOn);
    EXPECT_FALSE(aim->IsAimFull);
    EXPECT_EQ(aim->RightIkAim->weight, 0);

    // The manual switch likewise, and it neither tweens nor tells anyone.
    aim->EnableAimAuto();
    world.Seconds(0.1f);
    // Drops the entries of the automatic calls, so that the final check covers only the manual
    // ones, including the repeated switch off.
    toggles.clear();
    aim->AimSetEnableManually(false);
    world.Seconds(0.3f);
    EXPECT_FALSE(aim->IsAimFull);
    EXPECT_EQ(aim->RightIkAim->weight, 0);
    aim->AimSetEnableManually(false);
    aim->AimSetEnableManually(true);
    EXPECT_TRUE(aim->IsAimOn);
    EXPECT_TRUE(toggles.empty());
}

TEST_F(AimTest, AManuallyTargetedWeaponLeavesHitAndTheZoneAlone) {
    auto& weapon = world.Create("Gun").AddComponent<TestWeapon>();
    weapon.IsManualTargeted = true;
    aim->SetupWeapon(&weapon, nullptr);
    PressHit();
    EXPECT_FALSE(aim->IsAimOn);

    // Aiming can still be started from code. The hold flag then stays set through the key release,
    // which shows that the release is ignored as well.
    aim->EnableAimAuto();
    ReleaseHit();
    EXPECT_TRUE(aim->IsAimHolding);
    // Cleared by hand so that holding is not what keeps aiming on; the target outside the zone and
    // the 2 s wait then have no effect either.
    aim->IsAimHolding = false;
    PlaceTarget(-120);
    world.Seconds(2);
    EXPECT_TRUE(aim->IsAimOn);
}

TEST_F(AimTest, ShotsKickTheirOwnHandAndAWeaponOutlivingTheAimLayerCallsNothing) {
    auto& right = world.Create("Right").AddComponent<TestWeapon>();
    auto& left = world.Create("Left").AddComponent<TestWeapon>();
    aim->SetupWeapon(&right, &left);
    right.OnShoot.Invoke(Vector3::zero, Quaternion::identity);
    EXPECT_FALSE(aim->_recoil->isFinished());
    EXPECT_TRUE(aim->_recoil2->isFinished());
    // Half a second lets the right hand's recoil finish, so the next checks see the left shot
    // alone.
    world.Seconds(0.5f);
    left.OnShoot.Invoke(Vector3::zero, Quaternion::identity);
    EXPECT_FALSE(aim->_recoil2->isFinished());
    EXPECT_TRUE(aim->_recoil->isFinished());

    aim->ClearWeapon();
    world.Seconds(0.5f);
    right.OnShoot.Invoke(Vector3::zero, Quaternion::identity);
    EXPECT_TRUE(aim->_recoil->isFinished());

    // The skin goes while the weapon stays: its shots reach nothing of the old skin.
    aim->SetupWeapon(&right, nullptr);
    Object::Destroy(skin);
    world.Frames(1);
    // Destroying the skin must remove its handler from the weapon. The shot after this has no
    // expectation of its own: it only has to run through.
    EXPECT_EQ(right.OnShoot.Count(), 0u);
    right.OnShoot.Invoke(Vector3::zero, Quaternion::identity);
}

TEST_F(AimTest, WhileAimingTheArmAndHeadTurnTowardsTheAimPointAfterEachFrame) {
    PlaceTarget(20);
    PressHit();
    // Longer than the two tenths the arm needs, so the IK works at full weight when the directions
    // are compared.
    world.Seconds(0.3f);
    Transform* head = aim->_bodyIK->references.head.get();
    Vector3 toTarget = (target->position() - head->position()).Normalized();
    Vector3 look = head->rotation() * aim->headLookAxis;
    // The look axis is local to the head and is turned into world space first. A dot product of
    // 0.999 allows about 2.6 degrees of error, the 0.99 for the hand about 8.
    EXPECT_GT(Vector3::Dot(look, toTarget), 0.999f);
    Transform* hand = aim->_bodyIK->references.rightHand.get();
    EXPECT_GT(Vector3::Dot(hand->forward(), (target->position() - hand->position()).Normalized()), 0.99f)
        << "the right arm points the hand's aim axis at the aim point";

    // With the animator off (ragdoll, death) nothing solves.
    aim->AnimationMixer->animator()->SetEnabled(false);
    // Taken after the animator is off; the target then swings 40 degrees across, so any further
    // solving would change the rotation.
    Quaternion held = head->rotation();
    PlaceTarget(-20);
    world.Frames(3);
    EXPECT_EQ(head->rotation(), held);
}

TEST_F(AimTest, WeaponClipsPlayOnLayerOneUnderTheirMaskAndMayStopTheLayerAtTheirEnd) {
    ClipTransition clip(TestClip("Reload", 0.3f), 0);
    auto mask = AvatarMask::Of({"Spine"});
    aim->PlayWeaponAnimation(mask, clip, true);
    AnimationPlayer& player = *aim->AnimationMixer;
    EXPECT_EQ(player.Layer(1).mask(), mask);
    ASSERT_NE(player.currentState(1), nullptr);
    EXPECT_EQ(player.currentState(1)->name(), "Reload");
    // The clip lasts 0.3 s, so 0.4 s is past its end. With true as the last argument the layer's
    // weight drops to 0 by itself; with false it stays up until StopLayer is called.
    world.Seconds(0.4f);
    EXPECT_EQ(player.Layer(1).weight(), 0);

    aim->PlayWeaponAnimation(mask, clip, false);
    world.Seconds(0.4f);
    EXPECT_GT(player.Layer(1).weight(), 0);
    aim->StopLayer();
    EXPECT_EQ(player.Layer(1).weight(), 0);
}

} // namespace
