// Hitscan guns: the fire gate, the batched ray applied at the next frame step, spread,
// what a hit damages and pushes, and the shotgun's fragments.
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackEntries.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/ik/HitReaction.h"
#include "health/HealthWithArmor.h"
#include "health/RagdollController.h"
#include "health/RagdollPart.h"
#include "tests/weapons/WeaponsFixture.h"
#include "weapons/HitscanShotgun.h"
#include "weapons/HitscanWeapon.h"

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;
using engine::testing::VectorNear;

namespace {

class Hitscan : public ::testing::Test {
protected:
    TestWorld world;
    // Start and end of each reported ray. Every gun from MakeGun writes into the same list, so a
    // test with two guns has to clear it in between.
    std::vector<std::pair<Vector3, Vector3>> tracers;
    int shots = 0;
    int hits = 0;

    // A gun at the origin whose muzzle is 1 m up, looking along +Z.
    template <class Gun>
    Gun& MakeGun(int damage = 25, float impulse = 10) {
        GameObject& object = world.Create("Gun");
        object.SetActive(false);
        auto& gun = object.AddComponent<Gun>();
        Transform& muzzle = world.Create("Muzzle", &object.transform()).transform();
        muzzle.SetLocalPosition(Vector3(0, 1, 0));
        gun.AimTransform = Ref<Transform>(&muzzle);
        // All bits set, so a hit does not depend on which layer a target is on.
        gun._layerMask = LayerMask(-1);
        gun._damage = damage;
        gun._impulse = impulse;
        gun.OnTracerCasted().Add([this](Vector3 from, Vector3 to) { tracers.emplace_back(from, to); });
        gun.OnShoot.Add([this](Vector3, Quaternion) { ++shots; });
        gun.OnHit.Add([this](const RaycastHit&) { ++hits; });
        object.SetActive(true);
        return gun;
    }
    // A box 1 m up, `z` ahead: static, or a body of its own.
    GameObject& Box(float z, bool body, bool kinematic = false) {
        GameObject& box = world.Create("Box");
        box.transform().SetPosition(Vector3(0, 1, z));
        box.AddComponent<BoxCollider>();
        // Without a Rigidbody the box is static. The two kinds take different paths when hit:
        // static ones look for a health above them, bodies only do so as ragdoll bones.
        if (body) box.AddComponent<Rigidbody>().SetKinematic(kinematic);
        return box;
    }
    // A ragdoll of one bone 1 m up, `z` ahead, under a body with 100 hit points.
    RagdollPart& Bone(float z, bool kinematic) { return *FloatingRagdoll(world, {z}, kinematic)[0]; }
};

TEST_F(Hitscan, TheGateFiresOnlyStrictlyPastTheShotTimeAndNeverTwiceInOneStep) {
    auto& gun = MakeGun<HitscanWeapon>();
    gun._shotDelay = 0.1f;
    world.Frames(1);
    gun.HitStart();
    gun.HitHold();
    EXPECT_EQ(shots, 1) << "the hold in the frame of the press";
    EXPECT_FLOAT_EQ(gun._shotTime, Time::time() + 0.1f);
    // The shot time is written directly because stepping frames would hardly ever land exactly on
    // it. The gate must refuse the equal time and open just 0.1 ms past it.
    gun._shotTime = Time::time();
    gun.HitHold();
    EXPECT_EQ(shots, 1) << "exactly at the shot time";
    gun._shotTime = Time::time() - 1e-4f;
    gun.HitHold();
    EXPECT_EQ(shots, 2);
    // An interruption keeps the gate: a new press right after does not fire.
    gun.HitIterrupt();
    // The last shot moved the shot time 0.1 s ahead and no frame has run since, so this press is
    // still too early. Resetting the gate on interruption would let quick taps beat the fire rate.
    gun.HitStart();
    EXPECT_EQ(shots, 2);
}

TEST_F(Hitscan, TheRayIsAppliedAtTheNextFrameStepFromWhereTheAimIsThenAndOnlyTheLastPendingOneCounts) {
    auto& gun = MakeGun<HitscanWeapon>();
    Box(5, false);
    world.Frames(2);
    gun.HitStart();
    // The shot has only queued its ray, so nothing is reported until the next frame.
    EXPECT_TRUE(tracers.empty());
    // Moved between the shot and the frame. The tracer must start at this new point and not at the
    // origin of the press, and it ends at 4.5, the near face of the box at z 5.
    gun.AimTransform->SetPosition(Vector3(0, 1, 1));
    world.Frames(1);
    ASSERT_EQ(tracers.size(), 1u);
    EXPECT_TRUE(VectorNear(tracers[0].first, Vector3(0, 1, 1)));
    EXPECT_TRUE(VectorNear(tracers[0].second, Vector3(0, 1, 4.5f)));
    EXPECT_EQ(hits, 1);

    // Two shots before a frame: one ray applied. The miss ends 100 m along the aim.
    gun.AimTransform->SetPosition(Vector3(0, 1, 0));
    // Turned away from the box, so the ray hits nothing and ends at z -100.
    gun.AimTransform->SetRotation(Quaternion::Euler(0, 180, 0));
    // Calling Shoot directly bypasses the gate in HitStart, which would refuse the second shot.
    // The later ray replaces the first one, so the list grows from one tracer to two, not to
    // three.
    gun.Shoot(0);
    gun.Shoot(0);
    world.Frames(1);
    ASSERT_EQ(tracers.size(), 2u);
    EXPECT_TRUE(VectorNear(tracers[1].second, Vector3(0, 1, -100)));
}

TEST_F(Hitscan, ASpreadOfZeroDrawsNothingButFragmentsAlwaysDrawAndMissesFollowTheirOwnRay) {
    auto& gun = MakeGun<HitscanWeapon>();
    // Copies of the generator's state before and after the shot. If their next numbers are equal,
    // nothing was drawn in between.
    const RandomSource before = Random::State();
    gun.Shoot(0);
    RandomSource after = Random::State();
    RandomSource copy = before;
    EXPECT_EQ(after.NextUInt(), copy.NextUInt()) << "no draw";
    world.Frames(1);
    // A spread miss of Shoot still ends along the unspread forward.
    gun.Shoot(10);
    world.Frames(1);
    ASSERT_EQ(tracers.size(), 2u);
    // The second shot had a spread of 10, yet the reported end of a miss lies straight ahead,
    // unlike the shotgun fragments below.
    EXPECT_TRUE(VectorNear(tracers[1].second, Vector3(0, 1, 100)));

    auto& shotgun = MakeGun<HitscanShotgun>();
    const RandomSource beforeBlast = Random::State();
    shotgun.ShootFragments(0, 2);
    RandomSource afterBlast = Random::State();
    RandomSource copyBlast = beforeBlast;
    EXPECT_NE(afterBlast.NextUInt(), copyBlast.NextUInt()) << "a spread of 0 still draws";
    // Drops the tracers of the first gun and of the blast before, so that only the next three
    // fragments are counted.
    tracers.clear();
    shotgun.ShootFragments(20, 3);
    // No frame has run since the call: fragments are cast at once, while the plain gun's ray waits
    // for the next step.
    ASSERT_EQ(tracers.size(), 3u);
    for (auto& [from, to] : tracers) {
        EXPECT_NEAR(Vector3::Distance(from, to), 100, 1e-3f);
        // Half a metre at 100 m is about 0.3 degrees, so each fragment has to leave the centre
        // line by more than that.
        EXPECT_FALSE(VectorNear(to, Vector3(0, 1, 100), 0.5f)) << "along the fragment's own direction";
    }
}

TEST_F(Hitscan, ARigidBodyHitDamagesOnlyARagdollBoneAndPushesOnlyADynamicBody) {
    // Damage and push are decided separately. Being a ragdoll bone decides whether the 25 damage
    // reaches the health (100 to 75), and being kinematic decides whether the body moves, so the
    // four rows cover each combination.
    const struct {
        const char* name;
        bool ragdoll;
        bool kinematic;
        int healthLeft; // of the body above
        bool pushed;
    } cases[] = {{"dynamic bone", true, false, 75, true},
                 {"kinematic bone", true, true, 75, false},
                 {"dynamic crate with a health", false, false, 100, true},
                 {"kinematic crate", false, true, 100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rigidbody* body = nullptr;
        Health* health = nullptr;
        if (c.ragdoll) {
            RagdollPart& part = Bone(5, c.kinematic);
            body = part.rigidbody();
            health = part.ragdollController()->Health.get();
        } else {
            GameObject& holder = world.Create("Holder");
            holder.SetActive(false);
            health = &holder.AddComponent<Health>();
            health->HP = 100;
            holder.SetActive(true);
            GameObject& box = Box(5, true, c.kinematic);
            // The crate sits under an object with a health, so its untouched 100 points show that
            // the hit was ignored, not that there was nothing to damage.
            box.transform().SetParent(&holder.transform());
            body = box.GetComponent<Rigidbody>();
            // With gravity off, any speed the body has comes from the shot.
            body->SetUseGravity(false);
            world.Frames(1);
        }
        auto& gun = MakeGun<HitscanWeapon>(25, 10);
        gun.Shoot(0);
        world.Frames(1);
        EXPECT_EQ(health->HP, c.healthLeft);
        EXPECT_EQ(body->velocity().z > 0.1f, c.pushed);
        Object::Destroy(gun.gameObject());
        // Removes the body together with the health above it, so the next case's ray cannot hit
        // the old target standing in the same place.
        Object::Destroy(body->transform().root().gameObject());
        world.Frames(1);
    }
}

TEST_F(Hitscan, AStaticHitReachesTheNearestHealthAboveWithWeakSpotsTruncatedAndReportedCritical) {
    // The scaled damage is cut to a whole number: 25 * 1.5 = 37.5 gives 37 and 25 * 0.5 = 12.5
    // gives 12. A weak spot counts as critical even when its scale lowers the damage.
    const struct {
        float scale; // 0: no weak spot
        int damage;
        bool critical;
    } cases[] = {{0, 25, false}, {1.5f, 37, true}, {0.5f, 12, true}};
    auto& gun = MakeGun<HitscanWeapon>(25, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        GameObject& target = world.Create("Target");
        target.SetActive(false);
        auto& health = target.AddComponent<Health>();
        health.HP = 1000;
        int points = 0, crits = 0;
        health.OnDamagedPoint.Add([&](Vector3, Vector3, Transform*) { ++points; });
        health.OnCritDamagedPoint.Add([&](Vector3, Vector3, Transform*) { ++crits; });
        GameObject& box = Box(5, false);
        box.transform().SetParent(&target.transform());
        // A scale of 0 in the table means that the component is left out, which is not the same as
        // a weak spot scaled to 0.
        if (c.scale > 0) box.AddComponent<DamageScale>().Scale = c.scale;
        target.SetActive(true);
        world.Frames(1);
        gun.Shoot(0);
        world.Frames(1);
        EXPECT_EQ(health.HP, 1000 - c.damage);
        EXPECT_EQ(crits, c.critical ? 1 : 0);
        // A hit raises one of the two events, not both, so listeners do not show the same damage
        // twice.
        EXPECT_EQ(points, c.critical ? 0 : 1);
        EXPECT_EQ(health.DamageSource.get(), &gun.gameObject());
        Object::Destroy(target);
        world.Frames(1);
    }
}

TEST_F(Hitscan, FiveShotgunFragmentsOnOneBodyDealFiveTimesTheDamageFromOneShot) {
    auto& shotgun = MakeGun<HitscanShotgun>(12, 5);
    GameObject& target = world.Create("Target");
    target.SetActive(false);
    auto& health = target.AddComponent<Health>();
    health.HP = 100;
    int sources = 0;
    health.OnDamagedSource.Add([&](GameObject*) { ++sources; });
    GameObject& wall = Box(3, false);
    // With its face 2.5 m from the muzzle and 10 m to each side, the wall catches fragments up to
    // about 76 degrees off centre, so the spread cannot make one miss.
    wall.transform().SetLocalScale(Vector3(20, 20, 1));
    wall.transform().SetParent(&target.transform());
    target.SetActive(true);
    world.Frames(1);
    // The counts are read without running a frame. One press raises OnShoot once but casts five
    // rays, and each deals the full 12, taking the health from 100 to 40.
    shotgun.HitStart();
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(tracers.size(), 5u);
    EXPECT_EQ(hits, 5);
    EXPECT_EQ(health.HP, 100 - 5 * 12);
    // Each fragment is a damage event of its own; they are not summed into one hit.
    EXPECT_EQ(sources, 5);
    shotgun.HitHold();
    EXPECT_EQ(shots, 1) << "through the gate";
}

TEST_F(Hitscan, AFragmentOnABodyWithAHitReactionMakesItFlinchWithAFifthOfTheImpulse) {
    auto& shotgun = MakeGun<HitscanShotgun>(1, 5);
    GameObject& target = world.Create("Target");
    auto& reaction = target.AddComponent<HitReaction>();
    // The shotgun's impulse of 5 is far below the 100 of a full reaction, so the check below asks
    // only whether a reaction has started, not how strong it is.
    reaction.forceForFullReaction = 100;
    GameObject& box = Box(3, false);
    box.transform().SetParent(&target.transform());
    HitReaction::HitPoint point;
    // The reaction knows its hit points by collider, so the box the fragment strikes has to be
    // listed here. The target has no health, which shows that the flinch does not depend on one.
    point.collider = Ref<Component>(box.GetComponent<BoxCollider>());
    reaction.hitPoints.push_back(point);
    world.Frames(1);
    EXPECT_FALSE(reaction.inProgress());
    shotgun.ShootFragments(0, 1);
    EXPECT_TRUE(reaction.inProgress());
}

TEST_F(Hitscan, PlayFeedbacksIsTheMuzzlePartOfAShotWithoutARay) {
    // Built by hand instead of with MakeGun, because the flash has to be assigned before the gun
    // is activated: that is when it gets detached.
    GameObject& object = world.Create("Gun");
    object.SetActive(false);
    auto& gun = object.AddComponent<HitscanWeapon>();
    Transform& muzzle = world.Create("Muzzle", &object.transform()).transform();
    muzzle.SetLocalPosition(Vector3(0, 1, 0.5f));
    gun.AimTransform = Ref<Transform>(&muzzle);
    auto& flash = world.Create("Flash", &object.transform()).AddComponent<FeedbackPlayer>();
    // A pause of 1 s gives the player something that lasts, so it is still playing when the check
    // looks.
    flash.Add<FeedbackPause>().seconds = 1;
    gun._onShootFeedback = Ref<FeedbackPlayer>(&flash);
    int shoots = 0;
    gun.OnShoot.Add([&](Vector3, Quaternion) { ++shoots; });
    gun.OnTracerCasted().Add([this](Vector3 from, Vector3 to) { tracers.emplace_back(from, to); });
    object.SetActive(true);
    world.Frames(1);
    EXPECT_EQ(flash.transform().parent(), nullptr) << "the muzzle effect stays in the world";
    // The flash is no longer a child and does not follow the gun. PlayFeedbacks must bring it to
    // the muzzle, which is now at (3, 0, 0) + (0, 1, 0.5) = (3, 1, 0.5).
    object.transform().SetPosition(Vector3(3, 0, 0));
    gun.PlayFeedbacks();
    EXPECT_EQ(shoots, 1);
    EXPECT_TRUE(flash.isPlaying());
    EXPECT_TRUE(VectorNear(flash.transform().position(), Vector3(3, 1, 0.5f)));
    // A queued ray would be applied at the next frame, so two frames are enough for one to show
    // up.
    world.Frames(2);
    EXPECT_TRUE(tracers.empty()) << "no ray";
    // Being detached, the flash would outlive the gun as far as the hierarchy is concerned, so the
    // gun has to destroy it itself. The Ref turns false when that happens.
    Ref<FeedbackPlayer> kept(&flash);
    Object::Destroy(object);
    world.Frames(1);
    EXPECT_FALSE(kept) << "goes with the gun";
}

} // namespace
