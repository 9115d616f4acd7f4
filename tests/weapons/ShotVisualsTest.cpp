// Shot visuals: each ray takes the first free line or particle object, none when all are
// busy; tails, flights and lasers run their course; decals only on static scenery.
#include "engine/core/Scene.h"
#include "engine/feedback/FeedbackEntries.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/pool/Pool.h"
#include "engine/render/Decal.h"
#include "engine/render/LineRenderer.h"
#include "tests/weapons/WeaponsFixture.h"
#include "weapons/DecalCast.h"
#include "weapons/FastRay.h"
#include "weapons/HitscanShotgun.h"
#include "weapons/HitscanWeapon.h"
#include "weapons/LaserProjectileVFX.h"
#include "weapons/TracerProjectile.h"
#include "weapons/TracerProjectileParticles.h"

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;
using engine::testing::VectorNear;

namespace {

// The gun starts out inactive. Each test adds its visual component, wires it to the gun and only
// then activates the object, so that activation finds the lines and the weapon in place. No floor
// is added, so a shot with nothing ahead is a miss.
class ShotVisuals : public ::testing::Test {
protected:
    TestWorld world;
    GameObject* object = nullptr;
    HitscanShotgun* gun = nullptr;

    void SetUp() override {
        object = &world.Create("Gun");
        object->SetActive(false);
        gun = &object->AddComponent<HitscanShotgun>();
        Transform& muzzle = world.Create("Muzzle", &object->transform()).transform();
        muzzle.SetLocalPosition(Vector3(0, 1, 0));
        gun->AimTransform = Ref<Transform>(&muzzle);
        // All bits set: the gun's rays can hit every layer.
        gun->_layerMask = LayerMask(-1);
    }
    LineRenderer& Line(const char* name) {
        auto& line = world.Create(name, &object->transform()).AddComponent<LineRenderer>();
        return line;
    }
};

TEST_F(ShotVisuals, MoreFastRaysThanLinesGetNoTracerAndATailReachesTheEndIn700ms) {
    auto& rays = object->AddComponent<FastRay>();
    rays.TraceredWeapon = Ref<Component>(gun);
    // Three lines for the five rays fired below, so two rays must find none free and go without a
    // tracer.
    for (const char* name : {"A", "B", "C"})
        rays._rays.push_back(FastRay::RayObjects{Ref<LineRenderer>(&Line(name)), {}, {}, {}});
    object->SetActive(true);
    for (auto& ray : rays._rays) {
        EXPECT_FALSE(ray.GO->activeSelf());
        EXPECT_EQ(ray.T->parent(), nullptr) << "detached into the world";
    }
    gun->ShootFragments(3, 5);
    for (auto& ray : rays._rays)
        EXPECT_TRUE(ray.GO->activeSelf());
    // The first line: from the muzzle to its miss point; its start runs after the bullet.
    const Vector3 end = rays._rays[0].Line->GetPosition(1);
    // Just under half of the 700 ms, so the start of the line must be well on its way while the
    // line is still shown.
    world.Seconds(0.34f);
    EXPECT_GT(Vector3::Distance(rays._rays[0].Line->GetPosition(0), Vector3(0, 1, 0)), 30);
    EXPECT_TRUE(rays._rays[0].GO->activeSelf());
    // 0.34 s + 0.4 s = 0.74 s, past the end of the tail. The line is then hidden, with its
    // transform left at the end point.
    world.Seconds(0.4f);
    EXPECT_FALSE(rays._rays[0].GO->activeSelf());
    EXPECT_TRUE(VectorNear(rays._rays[0].T->position(), end, 1e-3f));
    // Free again: the next ray takes the first line.
    gun->AimTransform->SetRotation(Quaternion::Euler(0, 90, 0));
    gun->ShootFragments(0, 1);
    EXPECT_TRUE(rays._rays[0].GO->activeSelf());
    // All three lines are free by now. The search begins at the first again, so the second stays
    // hidden.
    EXPECT_FALSE(rays._rays[1].GO->activeSelf());
    // Destroyed mid-tail: the tail stops without touching its line again.
    Object::Destroy(rays);
    // Longer than a whole tail, so one that still ran would reach its end in here. Nothing is
    // checked afterwards: the test passes if the second runs without a failure.
    world.Seconds(1);
}

TEST_F(ShotVisuals, ShortTracersTakeFourFramesAndParticleTracersFlyTenMetresAFrame) {
    auto& tracers = object->AddComponent<TracerProjectile>();
    tracers._hitscanWeapon = Ref<AbstractHitscan>(gun);
    LineRenderer& line = Line("Tracer");
    // This tracer marks a line as free by its enabled flag, not by the active state of its object
    // as the fast rays do, so it has to start disabled.
    line.SetEnabled(false);
    tracers._lines.emplace_back(&line);
    auto& particles = object->AddComponent<TracerProjectileParticles>();
    particles._hitscanWeapon = Ref<AbstractHitscan>(gun);
    Transform& pellet = world.Create("Pellet", &object->transform()).transform();
    particles.particleObjects.emplace_back(&pellet);
    object->SetActive(true);

    gun->ShootFragments(0, 2); // a miss of 100 m; the second ray finds both busy
    EXPECT_TRUE(line.enabled());
    EXPECT_TRUE(pellet.gameObject().activeSelf());
    int frames = 0;
    // An exact comparison works because the pellet is put on the end point itself when it arrives.
    // The limit of 20 frames ends the loop if it never does.
    while (pellet.position() != Vector3(0, 1, 100) && frames < 20) {
        world.Frames(1);
        ++frames;
        if (frames == 3) {
            // Three of the four frames have passed, so the start of the line has covered 3/4 of
            // 100 m.
            EXPECT_TRUE(VectorNear(line.GetPosition(0), Vector3(0, 1, 75)));
        }
    }
    // 100 m at 10 m a frame.
    EXPECT_EQ(frames, 10);
    EXPECT_FALSE(line.enabled()) << "after its fourth frame";
    world.Frames(1);
    EXPECT_TRUE(pellet.gameObject().activeSelf());
    world.Frames(1);
    EXPECT_FALSE(pellet.gameObject().activeSelf()) << "two frames after it arrived";
}

TEST_F(ShotVisuals, ALaserWhoseLinesAreAllBusyDrawsNothingAndPlaysNoHitEffect) {
    auto& lasers = object->AddComponent<LaserProjectileVFX>();
    LineRenderer& line = Line("Laser");
    line.SetEnabled(false);
    lasers._lasers.emplace_back(&line);
    auto& hit = world.Create("Hit", &object->transform()).AddComponent<FeedbackPlayer>();
    lasers._hitPlayer = Ref<FeedbackPlayer>(&hit);
    int hits = 0;
    object->SetActive(true);
    // A pause of 1 s keeps the player busy, so `isPlaying` can tell whether the laser started it.
    hit.Add<FeedbackPause>().seconds = 1;
    lasers.CastLaser(Vector3(0, 1, 0), Vector3(0, 1, 64));
    if (hit.isPlaying()) ++hits;
    EXPECT_TRUE(line.enabled());
    // Stopped by hand, so that if it plays after the next cast, that cast started it.
    hit.Stop();
    lasers.CastLaser(Vector3(0, 1, 0), Vector3(0, 1, 8));
    EXPECT_FALSE(hit.isPlaying()) << "no line, no hit effect";
    // The refused laser must not overwrite the one being drawn: the end is still at 64 m, not 8 m.
    EXPECT_TRUE(VectorNear(line.GetPosition(1), Vector3(0, 1, 64)));
    world.Frames(1);
    EXPECT_TRUE(VectorNear(line.GetPosition(0), Vector3(0, 1, 32)));
    // Each frame halves what is left. With the frame above this makes six: 64, 32, 16, 8, 4, 2, 1.
    // The line is then switched off.
    world.Frames(5);
    EXPECT_FALSE(line.enabled());
    EXPECT_FLOAT_EQ(lasers.Length.x, 1.0f) << "the tiling follows what is left: 1 m after six halvings";
    EXPECT_EQ(hits, 1);
}

TEST_F(ShotVisuals, DecalsAndImpactsGoOnStaticSceneryOnly) {
    Template::Register("Visuals.Decal", [](GameObject& root) { root.AddComponent<Decal>(); });
    Template::Register("Visuals.Impact", [](GameObject&) {});
    auto& decals = object->AddComponent<DecalCast>();
    decals.DecalTemplate = Template::Find("Visuals.Decal");
    decals.ImpactParticles = Template::Find("Visuals.Impact");
    decals._weapon = Ref<AbstractWeapon>(gun);
    object->SetActive(true);
    GameObject& wall = world.Create("Wall");
    wall.transform().SetPosition(Vector3(0, 1, 5));
    wall.transform().SetLocalScale(Vector3(4, 4, 0.2f));
    wall.AddComponent<BoxCollider>();
    wall.SetStatic(true);
    GameObject& crate = world.Create("Crate");
    crate.transform().SetPosition(Vector3(0, 1, -5));
    crate.AddComponent<BoxCollider>();
    // Without gravity, as there is no floor here to hold the crate up.
    crate.AddComponent<Rigidbody>().SetUseGravity(false);
    world.Frames(2);
    auto count = [&] {
        std::vector<Decal*> found;
        world.world().FindObjectsOfType(found);
        return found.size();
    };
    gun->ShootFragments(0, 1);
    ASSERT_EQ(count(), 1u);
    std::vector<Decal*> found;
    world.world().FindObjectsOfType(found);
    EXPECT_EQ(found[0]->projectionTarget(), &wall);
    // The wall's centre is at z = 5 and it is 0.2 m thick, so its near face is at 4.9.
    EXPECT_NEAR(found[0]->transform().position().z, 4.9f, 0.01f);
    // A ring of two marks: the third hit moves the oldest.
    decals._decalCount = 2;
    gun->AimTransform->SetPosition(Vector3(1, 1, 0));
    gun->ShootFragments(0, 1);
    gun->AimTransform->SetPosition(Vector3(-1, 1, 0));
    gun->ShootFragments(0, 1);
    EXPECT_EQ(count(), 2u);
    // `found[0]` still points at the first mark because it is moved, not destroyed and replaced.
    EXPECT_NEAR(found[0]->transform().position().x, -1, 0.01f);

    gun->AimTransform->SetRotation(Quaternion::Euler(0, 180, 0));
    gun->ShootFragments(0, 1);
    EXPECT_EQ(count(), 2u) << "nothing on a moving body";
}

} // namespace
