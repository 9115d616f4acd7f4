// Grenades and rockets, the directional gun, the spawn gun, and pooled projectiles that
// come back clean.
#include "tests/weapons/ProjectilesFixture.h"
#include "weapons/projectiles/AbstractDirectionalProjectileWeapon.h"
#include "weapons/projectiles/DefaultDirectionalRocket.h"
#include "weapons/projectiles/PhysicalProjectile.h"
#include "weapons/projectiles/Placeable.h"
#include "weapons/projectiles/SpawnInPointGun.h"

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;
using engine::testing::VectorNear;

namespace {

// A grenade without gravity (its flight is a straight line) with a 1 s fuse.
const Template& Grenade() {
    static const Template& prefab = Template::Register("Test.Grenade", [](GameObject& root) {
        // Has to come first: it adds the sphere collider that `GetComponent<Collider>` looks up
        // below.
        Explosible& bomb = ExplosivesWorld::MakeExplosive(root, 1);
        auto& body = root.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        // The grenade rests kinematic until it is thrown. The launch has to make the body dynamic,
        // or it would never move.
        body.SetKinematic(true);
        auto& grenade = root.AddComponent<PhysicalProjectile>();
        grenade.Body = Ref<Rigidbody>(&body);
        grenade.Collider = Ref<Collider>(root.GetComponent<Collider>());
        grenade.Explosible = Ref<Explosible>(&bomb);
    });
    return prefab;
}

const Template& Rocket() {
    static const Template& prefab = Template::Register("Test.Rocket", [](GameObject& root) {
        Explosible& bomb = ExplosivesWorld::MakeExplosive(root, 0.5f);
        auto& body = root.AddComponent<Rigidbody>();
        // Unlike the grenade, the rocket's body is left dynamic here, so a kinematic body after
        // its flight is the work of the return to the pool.
        body.SetUseGravity(false);
        auto& rocket = root.AddComponent<DefaultDirectionalRocket>();
        rocket.Body = Ref<Rigidbody>(&body);
        rocket.Collider = Ref<Collider>(root.GetComponent<Collider>());
        rocket.Activatable = Ref<IActivatable>(&bomb);
        // The launch itself lights the 0.5 s fuse, with no impact needed.
        rocket.IsTimerDetonation = true;
    });
    return prefab;
}

class Projectiles : public ::testing::Test {
protected:
    ExplosivesWorld w;

    PhysicalProjectile& Throw(const Vector3& velocity) {
        auto* grenade = Pool::Spawn<PhysicalProjectile>(Grenade(), Vector3(0, 5, 0), Quaternion::identity);
        // With speed 1 the vector passed in is the velocity itself: (0, 0, 4) flies at 4 m/s.
        grenade->Launch(velocity, 1);
        return *grenade;
    }
};

TEST_F(Projectiles, AGrenadeKeepsItsFlightAndItsFuseThroughAFreeze) {
    PhysicalProjectile& grenade = Throw(Vector3(0, 0, 4));
    w.Run(0.5f);
    GlobalFreezer::ToggleFreeze();
    const Vector3 held = grenade.transform().position();
    // Longer than the whole 1 s fuse, so a fuse that ran on through the freeze would go off here.
    w.Run(2);
    EXPECT_TRUE(VectorNear(grenade.transform().position(), held));
    EXPECT_TRUE(w.Blasts().empty());
    GlobalFreezer::ToggleFreeze();
    // The velocity is back on the body by the first physics step after the unfreeze, so one step
    // has to pass before it is read.
    w.world.FixedSteps(1);
    EXPECT_TRUE(VectorNear(grenade.Body->velocity(), Vector3(0, 0, 4)));
    // 0.5 s burnt before the freeze and 0.6 s after it exceed the 1 s fuse.
    w.Run(0.6f);
    EXPECT_EQ(w.Blasts().size(), 1u) << "the rest of its fuse after the freeze";
}

TEST_F(Projectiles, AGrenadeThrownDuringAFreezeHangsThenFlies) {
    GlobalFreezer::ToggleFreeze();
    w.world.Frames(1);
    PhysicalProjectile& grenade = Throw(Vector3(0, 0, 2) * 2);
    // Unfrozen, the grenade would cover 2 m in this time. The launch has to keep the velocity for
    // later rather than apply or drop it.
    w.Run(0.5f);
    EXPECT_TRUE(VectorNear(grenade.transform().position(), Vector3(0, 5, 0)));
    GlobalFreezer::ToggleFreeze();
    // At 4 m/s this is up to 1 m of flight. The check below asks for only half of it, which leaves
    // room for the steps it takes to get going.
    w.Run(0.25f);
    EXPECT_FALSE(grenade.Body->isKinematic());
    EXPECT_NEAR(grenade.Body->velocity().z, 4, 1e-3) << "a direction of length 2 doubles the speed";
    EXPECT_GT(grenade.transform().position().z, 0.5f);
}

// A charge stuck to a wall is kinematic before the freeze: the unfreeze must leave it so.
TEST_F(Projectiles, TheUnfreezeLeavesStuckAndPooledProjectilesAlone) {
    // Launched with zero velocity, it counts as a projectile in flight while staying where it is.
    // The few frames of this test are far fewer than its 1 s fuse needs.
    PhysicalProjectile& stuck = Throw(Vector3::zero);
    stuck.Body->SetKinematic(true);
    auto& pooled = *Pool::Spawn<PhysicalProjectile>(Grenade(), Vector3(3, 5, 0), Quaternion::identity);
    // Back in the pool before the freeze begins, so neither the freeze nor the unfreeze has any
    // business with its body.
    Pool::Despawn(pooled.gameObject());
    GlobalFreezer::ToggleFreeze();
    w.world.Frames(2);
    GlobalFreezer::ToggleFreeze();
    w.world.Frames(2);
    // Both bodies are kinematic for reasons other than the freeze. An unfreeze that made every
    // projectile dynamic would fail on both lines.
    EXPECT_TRUE(stuck.Body->isKinematic());
    EXPECT_TRUE(pooled.Body->isKinematic());
}

TEST_F(Projectiles, AContactGrenadeWithNoContactNeverGoesOff) {
    static const Template& prefab = Template::Register("Test.ContactGrenade", [](GameObject& root) {
        Explosible& bomb = ExplosivesWorld::MakeExplosive(root, 0.2f);
        auto& body = root.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        auto& grenade = root.AddComponent<PhysicalProjectile>();
        grenade.Body = Ref<Rigidbody>(&body);
        grenade.Explosible = Ref<Explosible>(&bomb);
        grenade.IsContactDetonation = true;
    });
    // Thrown upwards at 1 m/s without gravity, it moves away from the floor and meets nothing.
    Pool::Spawn<PhysicalProjectile>(prefab, Vector3(0, 5, 0), Quaternion::identity)
        ->Launch(Vector3(0, 1, 0), 1);
    // Fifteen times the 0.2 s fuse: in contact mode the launch must not light it.
    w.Run(3);
    EXPECT_TRUE(w.Blasts().empty());
}

TEST_F(Projectiles, ARocketWithATimerStartsItsPayloadAtLaunchAndAddsEachKick) {
    auto* rocket = Pool::Spawn<DefaultDirectionalRocket>(Rocket(), Vector3(0, 5, 0), Quaternion::identity);
    rocket->Launch(Vector3(0, 0, 1), 10);
    w.world.FixedSteps(1);
    // A second launch in flight adds its kick to the velocity it already has: 10 + 10 = 20 m/s. It
    // must not restart the fuse.
    rocket->Launch(Vector3(0, 0, 1), 10);
    w.world.FixedSteps(1);
    EXPECT_NEAR(rocket->Body->velocity().z, 20, 1e-3);
    // The two physics steps and this 0.4 s stay within the 0.5 s fuse; the 0.2 s that follow cross
    // it.
    w.Run(0.4f);
    EXPECT_TRUE(w.Blasts().empty());
    w.Run(0.2f);
    EXPECT_EQ(w.Blasts().size(), 1u) << "its fuse ran from the first launch";
    w.Run(0.8f);
    EXPECT_FALSE(Pool::IsSpawned(rocket->gameObject()));
    // In the pool the body is kinematic and the collider off, so an idle rocket neither drifts nor
    // gets in the way of others.
    EXPECT_TRUE(rocket->Body->isKinematic());
    EXPECT_FALSE(rocket->Collider->enabled());
}

// Fired, exploded and back: the next copy out is ready, unlit and shown, with nothing of
// the last life on it.
TEST_F(Projectiles, EveryPooledProjectileComesBackClean) {
    GameObject& object = w.world.Create("Launcher");
    object.SetActive(false);
    auto& gun = object.AddComponent<DefaultProjectileWeapon>();
    gun.AimTransform = Ref<Transform>(&object.transform());
    gun.projectile = &Grenade();
    gun._projectileSpeed = 6;
    object.SetActive(true);
    object.transform().SetPosition(Vector3(0, 3, 0));
    int shots = 0;
    gun.OnShoot.Add([&](Vector3, Quaternion) { ++shots; });
    w.world.Frames(1);
    gun.HitStart();
    ASSERT_EQ(shots, 1);
    PhysicalProjectile* first = nullptr;
    {
        std::vector<PhysicalProjectile*> out;
        w.world.world().FindObjectsOfType(out);
        ASSERT_EQ(out.size(), 1u);
        first = out[0];
    }
    EXPECT_TRUE(VectorNear(first->Body->velocity(), Vector3(0, 0, 6))) << "spread 0: the exact aim";
    // An owner and a short fuse are set on this copy as traces of its first life. The pool has to
    // wipe both before the next shot.
    first->Explosible->Owner = Ref<GameObject>(&object);
    first->Explosible->SetDelay(0.1f);
    w.Run(1.8f);
    ASSERT_FALSE(Pool::IsSpawned(first->gameObject()));
    // Drops the first life's blast, so the counts below belong to the second shot alone.
    w.recorder.Clear();
    w.world.Frames(1);
    gun.HitStart();
    std::vector<PhysicalProjectile*> out;
    w.world.world().FindObjectsOfType(out);
    ASSERT_EQ(out.size(), 1u);
    // The same object has to come back, or the checks that follow would look at a fresh copy and
    // prove nothing about the reset.
    EXPECT_EQ(out[0], first);
    Explosible& bomb = *out[0]->Explosible;
    EXPECT_FALSE(bomb.isExploded());
    EXPECT_FALSE(bomb.Owner);
    EXPECT_EQ(bomb._delay, 1);
    EXPECT_TRUE(bomb._meshRenderer->enabled());
    w.Run(0.9f);
    EXPECT_TRUE(w.Blasts().empty()) << "the authored second, not the last life's tenth";
    // 0.9 s + 0.2 s = 1.1 s, just past the authored 1 s fuse.
    w.Run(0.2f);
    EXPECT_EQ(w.Blasts().size(), 1u);
}

// The spawn gun puts its object where a sphere swept along the aim first touches a wall.
TEST_F(Projectiles, TheSpawnGunPlacesWhereTheAimMeetsTheWorld) {
    // An empty object with no collider, so the one placed in the first case can't stop the sweep
    // of the second.
    static const Template& box = Template::Register("Test.SpawnBox", [](GameObject&) {});
    struct Case {
        float wall;
        float expected; // distance from the aim
    };
    // Radius 1: near, the sweep from the aim stops 1 m short; far, it starts 3 m ahead and
    // the object is placed at the sweep's distance from the aim: 3 m shorter again.
    const Case cases[] = {{4, 3}, {20, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        GameObject& wall = w.world.Create("Wall");
        // The wall is 1 m thick and placed by its centre, so the extra half metre puts its near
        // face at exactly `c.wall`.
        wall.transform().SetPosition(Vector3(0, 1, c.wall + 0.5f));
        wall.transform().SetLocalScale(Vector3(10, 10, 1));
        wall.AddComponent<BoxCollider>();
        GameObject& object = w.world.Create("SpawnGun");
        object.transform().SetPosition(Vector3(0, 1, 0));
        auto& gun = object.AddComponent<SpawnInPointGun>();
        gun.AimTransform = Ref<Transform>(&object.transform());
        gun._spawnInPoint = &box;
        gun._layerMask = LayerMask::Everything();
        Vector3 tracerEnd;
        gun.OnTracerCasted().Add([&](Vector3, Vector3 end) { tracerEnd = end; });
        w.world.FixedSteps(1);
        gun.HitStart();
        EXPECT_TRUE(VectorNear(tracerEnd, Vector3(0, 1, c.expected), 0.01f));
        Object::Destroy(wall);
        Object::Destroy(object);
        // The frame lets the destruction take place. A wall left at 4 m would stop the next sweep
        // long before 20 m.
        w.world.Frames(1);
    }
}

TEST_F(Projectiles, TheSpawnGunWithNothingToSpawnOrNothingAheadFiresNothing) {
    GameObject& object = w.world.Create("SpawnGun");
    object.transform().SetPosition(Vector3(0, 1, 0));
    auto& gun = object.AddComponent<SpawnInPointGun>();
    gun.AimTransform = Ref<Transform>(&object.transform());
    int tracers = 0;
    gun.OnTracerCasted().Add([&](Vector3, Vector3) { ++tracers; });
    // No template is set yet: the shot is refused with one logged error, before the question of a
    // hit comes up.
    EXPECT_FALSE(gun.SpawnShot());
    EXPECT_EQ(w.world.log().Count(LogLevel::Error), 1);
    gun._spawnInPoint = &Template::Register("Test.SpawnNothing", [](GameObject&) {});
    gun._layerMask = LayerMask::Everything();
    EXPECT_FALSE(gun.SpawnShot()) << "open sky ahead";
    // Counts both attempts: a refused shot must not draw a tracer either.
    EXPECT_EQ(tracers, 0);
}

} // namespace
