// The AI-aimed guns: one shot per target for the hitscan gun with its laser flash, and the
// projectile gun's steady fire that waits out a world freeze.
#include "weapons/AIAimGuns.h"
#include "engine/core/Time.h"
#include "engine/ik/AimIK.h"
#include "foundation/objects/LerpFollower.h"
#include "foundation/time/GlobalFreezer.h"
#include "health/LaserBeamVisual.h"
#include "tests/weapons/WeaponsFixture.h"

#include <vector>

using namespace engine;
using namespace Korvane;
using engine::testing::TestWorld;

namespace {

// Writes down when it fires instead of spawning a projectile.
class RecordingProjectileGun : public AIAimProjectileGun {
public:
    // Holds the game time of each shot in firing order, so a test can check both how many shots
    // came and when.
    std::vector<float> shots;
    using AIAimProjectileGun::Shoot;
    // The using-declaration above keeps any other base overloads of Shoot callable, since this
    // override would otherwise hide them by name. The base is not called, so no projectile
    // template has to be set up.
    void Shoot(const Vector3&, const Template*) override { shots.push_back(Time::time()); }
};

class AIAimGuns : public ::testing::Test {
protected:
    TestWorld world;
    Transform* target = nullptr;
    // The game time that At() counts from. A test sets it just before SetTarget, so later times
    // read as seconds since the gun got its target.
    float start = 0;

    void SetUp() override {
        target = &world.Create("Target").transform();
        target->SetPosition(Vector3(0, 1, 10));
    }
    // The solver hangs under the gun and starts at weight 0, so a weight of 1 later on can only
    // come from the gun raising it.
    AimIK& Solver(GameObject& gun) {
        GameObject& object = world.Create("AimIK", &gun.transform());
        auto& solver = object.AddComponent<AimIK>();
        solver.weight = 0;
        return solver;
    }
    // Steps whole frames until t seconds have passed since start. The times are absolute, so
    // At(5.3f) followed by At(6.5f) advances 1.2 s, and a time already passed does nothing. The
    // small margin keeps float rounding from adding a frame.
    void At(float t) {
        while (Time::time() - start < t - 1e-4f)
            world.Frames(1);
    }
};

TEST_F(AIAimGuns, TheProjectileGunFiresAtOneThreeAndFiveSecondsAndWaitsOutAFreeze) {
    GameObject& object = world.Create("Sentry");
    auto& gun = object.AddComponent<RecordingProjectileGun>();
    gun._aimIK = Ref<AimIK>(&Solver(object));
    gun._shotDelay = 2;
    world.Frames(1);
    start = Time::time();
    gun.SetTarget(target);
    // With a delay of 2 s the shots are due at 1, 3, 5 and 7 s, so 5.3 s lies after the third and
    // well before the fourth.
    At(5.3f);
    ASSERT_EQ(gun.shots.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(gun.shots[i] - start, 1 + 2 * static_cast<float>(i), 0.04f) << i;
    EXPECT_NEAR(gun._aimIK->weight, 1, 1e-4f) << "swung onto the target";

    // Frozen across the 7 s shot: it comes on the first frame after the freeze ends.
    At(6.5f);
    GlobalFreezer::FreezeShortcutS();
    At(8);
    EXPECT_EQ(gun.shots.size(), 3u);
    GlobalFreezer::UnfreezeS();
    // The shot due at 7 s was held, not skipped, and the delay does not start over: it comes at
    // about 8 s, not 2 s after the unfreeze.
    world.Frames(1);
    ASSERT_EQ(gun.shots.size(), 4u);
    EXPECT_NEAR(gun.shots[3] - start, 8, 0.04f);

    // Busy: another target is ignored, also while the weight falls off.
    Transform& other = world.Create("Other").transform();
    gun.SetTarget(&other);
    EXPECT_EQ(gun._target.get(), target);
    gun.ClearTargetStart();
    // After 0.2 s the weight is still falling, so the old target keeps the gun busy. The 0.3 s
    // that follow make 0.5 s in total, enough to reach 0 and free the gun.
    world.Seconds(0.2f);
    gun.SetTarget(&other);
    EXPECT_EQ(gun._target.get(), target);
    world.Seconds(0.3f);
    EXPECT_EQ(gun._target.get(), nullptr) << "dropped when the weight reaches 0";
    gun.SetTarget(&other);
    EXPECT_EQ(gun._target.get(), &other);
}

TEST_F(AIAimGuns, TheHitscanGunFiresOnceFlashesItsLaserAndDropsItsTarget) {
    GameObject& object = world.Create("Sentry");
    // Kept inactive until the fields are wired, so that the code run on activation finds them set.
    object.SetActive(false);
    auto& gun = object.AddComponent<AIAimHitscanGun>();
    gun.AimTransform = Ref<Transform>(&object.transform());
    gun._layerMask = LayerMask(~0);
    gun._aimIK = Ref<AimIK>(&Solver(object));
    gun._shotDelay = 1;
    GameObject& follower = world.Create("Follower");
    gun._targetFollower = Ref<LerpFollower>(&follower.AddComponent<LerpFollower>());
    GameObject& laser = world.Create("Laser");
    laser.SetActive(false);
    gun._laser = Ref<LaserBeamVisual>(&laser.AddComponent<LaserBeamVisual>());
    std::vector<float> shots;
    gun.OnShoot.Add([&](Vector3, Quaternion) { shots.push_back(Time::time()); });
    object.SetActive(true);
    world.Frames(1);

    start = Time::time();
    gun.SetTarget(target);
    EXPECT_EQ(gun._aimIK->target.get(), &follower.transform()) << "the solver aims at the smoothed point";
    // The checks at 0.98 s and 1.05 s close in on the shot due after the 1 s delay from both
    // sides.
    At(0.98f);
    EXPECT_TRUE(shots.empty()) << (shots.empty() ? 0 : shots[0] - start);
    At(1.05f);
    ASSERT_EQ(shots.size(), 1u);
    // Later times count from the real moment of the shot, so the up to one frame by which it came
    // late does not add to their error.
    const float shot = shots[0];
    EXPECT_NEAR(shot - start, 1, 0.02f);
    EXPECT_TRUE(laser.activeSelf());
    At(shot - start + 0.55f);
    EXPECT_EQ(gun._target.get(), target) << "still held while the aim lowers";
    At(shot - start + 0.65f);
    EXPECT_EQ(gun._target.get(), nullptr) << "dropped 0.6 s after the shot";
    EXPECT_TRUE(laser.activeSelf());
    At(shot - start + 1.25f);
    EXPECT_FALSE(laser.activeSelf()) << "the laser object goes 1.2 s after the shot";
    // At a delay of 1 s, a gun that kept its target would have fired again well before 4 s.
    At(4);
    EXPECT_EQ(shots.size(), 1u) << "one SetTarget, one shot";
}

} // namespace
