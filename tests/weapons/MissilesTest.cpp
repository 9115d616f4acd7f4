// Guided missiles, the firework's chase and lift, the firework gun and the javelin.
#include "actors/bots/BotRagdollPart.h"
#include "tests/weapons/ProjectilesFixture.h"
#include "weapons/projectiles/AbstractTargetedProjectileWeapon.h"
#include "weapons/projectiles/ChristmassMissle.h"
#include "weapons/projectiles/TargetedMissle.h"
#include "weapons/projectiles/TweenProjectile.h"
#include "world/triggers/ToolgunInteraction.h"

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;
using engine::testing::VectorNear;

namespace {

// The function-local static registers the marker once, on the first call. Missile prefabs built
// with a marker therefore share one template, which lets the pool hand a marker returned by one
// missile to another.
const Template& Marker() {
    static const Template& marker = Template::Register("Test.Marker", [](GameObject&) {});
    return marker;
}

// A missile with a bomb for payload, from the pool, nose along +Z at the origin.
template <class Missile>
Missile& SpawnMissile(const char* name, bool withMarker = true) {
    // The name decides the prefab. The lambda keeps the `withMarker` of the call that first
    // registered the name, and a later call with the same name gets that prefab whatever it
    // passes. Use a new name for each new setup.
    const Template* known = Template::Find(name);
    const Template& prefab = known ? *known : Template::Register(name, [withMarker](GameObject& root) {
        // Fuse 0, so a blast follows the hit with no wait of its own to add to the flight times
        // below.
        Explosible& bomb = ExplosivesWorld::MakeExplosive(root, 0);
        root.AddComponent<ToolgunInteraction>();
        auto& missile = root.AddComponent<Missile>();
        missile._targetMarkerTemplate = withMarker ? &Marker() : nullptr;
        missile.Activatable = Ref<IActivatable>(&bomb);
    });
    return *Pool::Spawn<Missile>(prefab, Vector3(0, 5, 0), Quaternion::identity);
}

// Each test gets a fresh fixture and with it a fresh world. The destructor of `w` lifts a freeze
// that a failed test left on, so it can't leak into the next one.
class Missiles : public ::testing::Test {
protected:
    ExplosivesWorld w;
};

TEST_F(Missiles, AGuidedMissileFliesItsCurveToTheMarkedPoint) {
    auto& missile = SpawnMissile<TargetedMissle>("Test.Guided");
    const Vector3 target(0, 5, 50);
    int hits = 0;
    missile.OnHit.Add([&] { ++hits; });
    missile.Launch(target, 20);
    ASSERT_NE(missile.targetMarker(), nullptr);
    EXPECT_TRUE(VectorNear(missile.targetMarker()->transform().position(), target));
    // (20 + 30) / 20 = 2.5 s.
    w.Run(2.4f);
    EXPECT_EQ(hits, 0);
    EXPECT_LT(missile.transform().position().z, 50);
    // 2.4 s + 0.15 s = 2.55 s, just past the 2.5 s arrival. The two runs bracket the hit from both
    // sides.
    w.Run(0.15f);
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(VectorNear(missile.transform().position(), target, 1));
    EXPECT_EQ(w.Blasts().size(), 1u) << "the payload went off";
    EXPECT_EQ(missile.targetMarker(), nullptr) << "the marker went back";
}

TEST_F(Missiles, AFreezeHaltsTheMissileAndStopMovementEndsItsFlight) {
    auto& missile = SpawnMissile<TargetedMissle>("Test.Guided");
    missile.Launch(Vector3(0, 5, 50), 20);
    w.Run(1);
    GlobalFreezer::ToggleFreeze();
    // Read after the toggle with no frame in between, so a missile that moved on even one frozen
    // frame would differ from it.
    const Vector3 held = missile.transform().position();
    w.Run(3);
    EXPECT_TRUE(VectorNear(missile.transform().position(), held));
    GlobalFreezer::ToggleFreeze();
    // 1 s flown before the freeze and 1.55 s after it make 2.55 s, just past the 2.5 s of the
    // curve. The 3 s spent frozen must not count.
    w.Run(1.55f);
    EXPECT_EQ(w.Blasts().size(), 1u) << "it resumed where it stopped";

    auto& second = SpawnMissile<TargetedMissle>("Test.Guided");
    second.Launch(Vector3(0, 5, 50), 20);
    w.Run(0.5f);
    // The tool gun takes hold of it.
    second.gameObject().GetComponent<ToolgunInteraction>()->Interact();
    const Vector3 stopped = second.transform().position();
    EXPECT_EQ(second.targetMarker(), nullptr);
    // The flight had 2 s left, so a missile that was still flying would arrive within these 3 s.
    w.Run(3);
    EXPECT_TRUE(VectorNear(second.transform().position(), stopped));
    // The count still holds the first missile's blast, so 1 means that the second added none.
    EXPECT_EQ(w.Blasts().size(), 1u) << "no payload after a stop";
}

TEST_F(Missiles, SpeedZeroStaysAtItsStartAndAMissingMarkerFiresNothing) {
    auto& still = SpawnMissile<TargetedMissle>("Test.Guided");
    const Vector3 start = still.transform().position();
    still.Launch(start, 0);
    w.Run(1);
    EXPECT_TRUE(VectorNear(still.transform().position(), start)) << "0/0 gives rate 0, not NaN";
    // NaN compares unequal to everything, so this check rejects it as well as a wrong rate.
    EXPECT_EQ(still._trajectory.rate, 0);

    // This missile needs a name of its own, because "Test.Guided" is already registered with a
    // marker.
    auto& blind = SpawnMissile<TargetedMissle>("Test.GuidedBlind", false);
    blind.Launch(Vector3(0, 5, 20), 20);
    // A launch without a marker template logs an error and sends the missile back to the pool
    // instead of letting it fly.
    EXPECT_FALSE(Pool::IsSpawned(blind.gameObject()));
    EXPECT_EQ(w.world.log().Count(LogLevel::Error), 1);
    EXPECT_TRUE(w.world.log().Contains(LogLevel::Error, "no target marker template"));
}

// A marker sent back by someone else and handed to a second missile is the second's.
TEST_F(Missiles, AMissileNeverReturnsAMarkerItNoLongerOwns) {
    auto& first = SpawnMissile<TargetedMissle>("Test.Guided");
    first.Launch(Vector3(0, 5, 50), 20);
    GameObject* marker = first.targetMarker();
    ASSERT_NE(marker, nullptr);
    // The marker goes back behind the first missile's back, while that missile is still in flight
    // and has not been told.
    Pool::Despawn(*marker);
    auto& second = SpawnMissile<TargetedMissle>("Test.Guided");
    second.Launch(Vector3(0, 5, 30), 20);
    // An assertion, because the rest proves nothing unless both missiles have held the same
    // object.
    ASSERT_EQ(second.targetMarker(), marker) << "the pool reused it";
    // Despawning the first missile runs its clean-up. If that returned the marker it once took,
    // the second missile would lose its own in mid-flight.
    Pool::Despawn(first.gameObject());
    EXPECT_TRUE(Pool::IsSpawned(*marker));
    EXPECT_EQ(second.targetMarker(), marker);
}

class Fireworks : public Missiles {
protected:
    Rigidbody& Crate(const Vector3& at) {
        GameObject& crate = w.world.Create("Crate");
        crate.transform().SetPosition(at);
        crate.AddComponent<BoxCollider>();
        return crate.AddComponent<Rigidbody>();
    }
};

TEST_F(Fireworks, TheMissileLiftsWhatItReachesForTwoSecondsThenGoesOff) {
    Rigidbody& crate = Crate(Vector3(0, 1, 12));
    // Falling speed would carry it off the nose between holds.
    crate.SetUseGravity(false);
    auto& bone = crate.gameObject().AddComponent<Bots::BotRagdollPart>();
    auto& missile = SpawnMissile<ChristmassMissle>("Test.Firework");
    // The straight line from (0, 5, 0) to (0, 1, 12) is about 12.65 m. After 10 m of travel some
    // 2.65 m are left, inside the 4 m at which the lift takes over from the chase.
    missile.Launch(*crate.gameObject().GetComponent<Collider>(), Vector3::zero, 10);
    w.Run(1);
    ASSERT_TRUE(missile._fixedRun) << "within 4 m after a second at 10 m/s";
    EXPECT_EQ(missile._ragdollPart.get(), &bone);
    // Taken after the full second, not at the moment `_fixedRun` turned true, so the tolerance on
    // the 2 s below also has to cover that gap.
    const double liftStart = Time::timeAsDouble();
    double blast = -1;
    float farthest = 0;
    // Ends at the first blast. The 3 s limit keeps a missile that never goes off from hanging the
    // test: `blast` then stays -1 and fails the check.
    while (Time::timeAsDouble() - liftStart < 3 && blast < 0) {
        w.world.Frames(1);
        farthest = std::max(farthest, Vector3::Distance(crate.position(), missile.transform().position()));
        if (!w.Blasts().empty()) blast = Time::timeAsDouble() - liftStart;
    }
    EXPECT_NEAR(blast, 2, 0.1);
    // Held at 1 m at each step; seen after a frame it may have drifted one step's climb.
    EXPECT_LE(farthest, 1.15f) << "held at the nose";
    EXPECT_GT(crate.position().y, 3) << "carried up";
    EXPECT_FALSE(missile._ragdollPart) << "let go";
}

TEST_F(Fireworks, ATargetThatVanishesSetsThePayloadOffAtOnce) {
    for (const bool duringLift : {true, false}) {
        SCOPED_TRACE(duringLift ? "during the lift" : "during the chase");
        w.recorder.Clear();
        // At 6 m ahead the crate is about 7.2 m away, and 0.5 s at 10 m/s leaves some 2.2 m: the
        // lift is on. At 40 m about 35 m are left, so the missile is still chasing.
        Rigidbody& crate = Crate(Vector3(0, 1, duringLift ? 6 : 40));
        auto& missile = SpawnMissile<ChristmassMissle>("Test.Firework");
        missile.Launch(*crate.gameObject().GetComponent<Collider>(), Vector3::zero, 10);
        w.Run(0.5f);
        ASSERT_EQ(missile._fixedRun, duringLift);
        Object::Destroy(crate.gameObject());
        // Far shorter than the 2 s lift or the rest of the chase, so a blast by now can only come
        // from the loss of the target.
        w.Run(0.1f);
        EXPECT_EQ(w.Blasts().size(), 1u);
        w.Run(1);
    }
}

TEST_F(Fireworks, TheGunFiresOneMissilePerHeldPress) {
    GameObject& object = w.world.Create("Gun");
    // Inactive while its fields are set, so that whatever the gun does on activation finds them
    // filled in.
    object.SetActive(false);
    auto& gun = object.AddComponent<ChristmassGun>();
    gun.AimTransform = Ref<Transform>(&object.transform());
    gun._shotDelay = 0.5f;
    gun._projectileSpeed = 10;
    gun._projectile = Template::Find("Test.Firework");
    if (!gun._projectile) {
        // Run alone, this test finds no such template yet. Spawning a missile registers it as a
        // side effect; the spawned copy is never launched.
        SpawnMissile<ChristmassMissle>("Test.Firework");
        gun._projectile = Template::Find("Test.Firework");
    }
    object.SetActive(true);
    object.transform().SetPosition(Vector3(0, 1, 0));
    Rigidbody& crate = Crate(Vector3(0, 1, 8));
    crate.SetKinematic(true);
    int shots = 0;
    gun.OnShoot.Add([&](Vector3, Quaternion) { ++shots; });
    w.world.Frames(1);
    gun.HitStart();
    EXPECT_EQ(shots, 1);
    for (int frame = 0; frame < 180; ++frame) {
        w.world.Frames(1);
        gun.HitHold();
    }
    EXPECT_EQ(shots, 1) << "three seconds held";
    // Six shot delays have passed since the shot, yet this press is refused. Holding keeps pushing
    // the wait forward, so the 0.5 s count from the last held frame, and the press after 0.55 s of
    // rest goes through.
    gun.HitStart();
    EXPECT_EQ(shots, 1) << "released and pressed again at once";
    w.Run(0.55f);
    gun.HitStart();
    EXPECT_EQ(shots, 2);
}

// Rise 10 m at 20 m/s easing to rest (1 s), pause 0.3 s, dive 20 m at 40 m/s² (1 s).
TEST_F(Missiles, TheJavelinRisesPausesAndDives) {
    static const Template& prefab = Template::Register("Test.Javelin", [](GameObject& root) {
        Explosible& bomb = ExplosivesWorld::MakeExplosive(root, 0);
        auto& javelin = root.AddComponent<TweenProjectile>();
        javelin._preAttackRange = 10;
        javelin._acceleration = 40;
        javelin.Explosible = Ref<Explosible>(&bomb);
    });
    // Pitched by -90 degrees the nose points straight up, so the 10 m rise goes from y = 1 to y =
    // 11.
    auto* javelin = Pool::Spawn<TweenProjectile>(prefab, Vector3(0, 1, 0), Quaternion::Euler(-90, 0, 0));
    const Vector3 top(0, 11, 0);
    // Level with the top of the rise, which makes the dive exactly 20 m long.
    const Vector3 target(0, 11, 20);
    const double start = Time::timeAsDouble();
    double hit = -1;
    javelin->OnHit.Add([&] { hit = Time::timeAsDouble() - start; });
    javelin->Launch(target, 20);
    w.Run(1.05f);
    EXPECT_TRUE(VectorNear(javelin->transform().position(), top, 0.05f));
    // 1.05 s + 0.2 s = 1.25 s, still inside the pause, which ends at 1.3 s.
    w.Run(0.2f);
    EXPECT_TRUE(VectorNear(javelin->transform().position(), top, 0.05f)) << "the pause";
    w.Run(1.2f);
    // Easing to rest averages half of 20 m/s, so 10 m take 1 s. From rest at 40 m/s², 20 m take
    // sqrt(2 * 20 / 40) = 1 s. With the 0.3 s pause that makes 2.3 s.
    EXPECT_NEAR(hit, 2.3, 0.05);
    EXPECT_EQ(w.Blasts().size(), 1u);

    EXPECT_EQ(TweenProjectile::RiseSeconds(10, 0), 0) << "no division by a zero speed";
    EXPECT_EQ(TweenProjectile::DiveSeconds(20, 0), 0);
}

} // namespace
