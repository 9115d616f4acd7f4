// The traps and the turret played in the game scene: ride the trampoline, run the walkway past
// the saw and under the mace, mount the turret on its tower, shoot the bots below and leave.
// With a display (xvfb-run) the turret's view is also taken as a picture; with
// KORVANE_SHOT_OUT set it is written there (how docs/screenshot-traps.png is made).
#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotHealth.h"
#include "content/Traps.h"
#include "content/Turret.h"
#include "engine/camera/PanTilt.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/render/WindowRunner.h"
#include "tests/content/GameSession.h"
#include "tests/content/Screenshots.h"
#include "tests/support/TempFolder.h"
#include "world/turret/Turret.h"
#include "world/turret/TurretAmmo.h"
#include "world/turret/TurretShooting.h"

#include <cmath>
#include <vector>

using namespace engine;
using namespace content::testing;
using namespace Korvane;
using content::TrapsLayout;
using content::TurretLayout;

namespace {

struct Play : GameSession {
    ::Turret* turret = nullptr;
    TurretShooting* shooting = nullptr;

    void Start() {
        world.settings().SetInt(UI::TurretAmmo::kKey, 300);
        Boot();
        turret = world.world().FindFirstObjectOfType<::Turret>();
        ASSERT_NE(turret, nullptr);
        shooting = turret->GetComponent<TurretShooting>();
        Run(1);
    }
    void Place(const Vector3& at) {
        body().SetPosition(at);
        body().SetVelocity(Vector3::zero);
    }
    // How far down the turret's view must tilt to look at `bot`'s chest, and which way to pan.
    Vector2 PanTiltTo(const Bots::BotBehaviour& bot) const {
        const Vector3 from = shooting->_turretCamera->transform().position();
        const Vector3 to = bot.transform().position() + Vector3(0, 1, 0) - from;
        return Vector2(std::atan2(to.x, to.z) * Mathf::Rad2Deg,
                       std::atan2(-to.y, std::hypot(to.x, to.z)) * Mathf::Rad2Deg);
    }
    // The nearest living bot the view can tilt down to from the top of the tower (one close
    // to its foot is below what the guns reach), or none.
    Bots::BotBehaviour* Target() {
        std::vector<Bots::BotBehaviour*> bots;
        world.world().FindObjectsOfType(bots);
        const Vector2 tilts = shooting->_turretCamera->GetComponent<PanTilt>()->tiltAxis.range;
        Bots::BotBehaviour* best = nullptr;
        float bestDistance = 1e9f;
        for (auto* bot : bots) {
            if (!bot->BotHealth() || bot->BotHealth()->HP <= 0) continue;
            const float tilt = PanTiltTo(*bot).y;
            if (tilt < tilts.x + 2 || tilt > tilts.y - 2) continue;
            const float d = (bot->transform().position() - TurretLayout::kTower).Magnitude();
            if (d < bestDistance) best = bot, bestDistance = d;
        }
        return best;
    }
    // Turns the turret's view onto `bot`'s chest.
    void AimAt(Bots::BotBehaviour& bot) {
        auto* panTilt = shooting->_turretCamera->GetComponent<PanTilt>();
        const Vector2 to = PanTiltTo(bot);
        panTilt->panAxis.SetValue(to.x);
        panTilt->tiltAxis.SetValue(to.y);
    }
    int BotHitPoints() {
        std::vector<Bots::BotBehaviour*> bots;
        world.world().FindObjectsOfType(bots);
        int total = 0;
        for (auto* bot : bots)
            total += bot->BotHealth() ? std::max(0, bot->BotHealth()->HP) : 0;
        return total;
    }
};

TEST(TrapsAndTurret, RideTheTrampolineRunTheWalkwayMountTheTurretShootTheBotsAndLeave) {
    Play g;
    g.Start();

    // The trampoline throws the falling character higher than it fell from.
    g.Place(TrapsLayout::kTrampoline + Vector3(0, 3, 0));
    float highest = 0;
    g.Run(2, [&] { highest = std::max(highest, g.position().y); });
    EXPECT_GT(highest, 3.5f) << "thrown back up at the pad's jump speed";

    // The walkway: the saw slides across it and the mace swings over it; the player gets
    // past them (perhaps cut: only ever by whole blade hits).
    g.Place(Vector3(TrapsLayout::kWalkwayX, 1, TrapsLayout::kWalkwayStartZ + 0.5f));
    g.Run(0.5f);
    const int hp = g.health->HP;
    g.input().Press("<Keyboard>/w");
    const bool past = g.RunUntil([&] { return g.position().z > TrapsLayout::kMacePivot.z + 1.5f; }, 6);
    g.input().Release("<Keyboard>/w");
    EXPECT_TRUE(past) << "the walkway leads past the saw and under the mace";
    EXPECT_EQ((hp - g.health->HP) % TrapsLayout::kSawDamage, 0);

    // The turret: walk into the seat at the tower's foot.
    g.Run(1);
    g.Place(TurretLayout::kSeatVolume + Vector3(0, 0, -1.5f));
    g.input().Press("<Keyboard>/w");
    ASSERT_TRUE(g.RunUntil([&] { return g.turret->isActivated; }, 4)) << "the seat takes the character";
    g.input().Release("<Keyboard>/w");
    g.Run(1.5f);
    ASSERT_TRUE(g.RunUntil([&] { return g.Target() != nullptr; }, 20)) << "bots walk in the tower's view";
    const int before = g.BotHitPoints();
    const int bullets = g.shooting->_ammo->Bullets;
    g.input().Press("<Keyboard>/leftCtrl");
    g.Run(3, [&] {
        if (auto* bot = g.Target()) g.AimAt(*bot);
    });
    g.input().Release("<Keyboard>/leftCtrl");
    EXPECT_LT(g.shooting->_ammo->Bullets, bullets - 40);
    EXPECT_LT(g.BotHitPoints(), before) << "the guns hit the bots they aim at";

    // And off again, back at the tower's foot.
    g.input().Press("<Keyboard>/j");
    g.Run(0.1f);
    g.input().Release("<Keyboard>/j");
    g.Run(1.5f);
    EXPECT_FALSE(g.turret->isActivated);
    EXPECT_LT((g.position() - TurretLayout::kReturnPlace).Magnitude(), 1.5f);
    EXPECT_EQ(Prefs::GetInt(UI::TurretAmmo::kKey), g.shooting->_ammo->Bullets);
}

// The active ammunition crate, if one is out.
GameObject* AmmoCrate() {
    GameObject* crate = GameObject::Find("AmmoCrate");
    return crate && crate->activeInHierarchy() ? crate : nullptr;
}

// Drops the crate into the refill bay.
void Drop(GameObject& crate) {
    Rigidbody* body = crate.GetComponent<Rigidbody>();
    body->SetPosition(TurretLayout::kRefillBay + Vector3(0, 2, 0));
    body->SetVelocity(Vector3::zero);
}

// The crate out by its spot, not the one just dropped into the bay.
GameObject* NextCrate() {
    GameObject* crate = AmmoCrate();
    return crate && (crate->transform().position() - TurretLayout::kAmmoCrate).Magnitude() < 2.5f ? crate
                                                                                                  : nullptr;
}

TEST(TrapsAndTurret, TheRefillPutsItsNextCrateOutWhereNothingLies) {
    Play g;
    g.Start();
    GameObject* crate = AmmoCrate();
    ASSERT_NE(crate, nullptr);
    const int bullets = g.shooting->_ammo->Bullets;

    // The player stands on the crate's spot as the crate goes into the bay: the next one
    // comes out beside the body, not inside it, and the body is not thrown.
    Drop(*crate);
    g.Place(TurretLayout::kAmmoCrate + Vector3(0, 0.3f, 0));
    float fastest = 0;
    ASSERT_TRUE(g.RunUntil([] { return NextCrate() != nullptr; }, 4)) << "a new crate is out";
    EXPECT_EQ(g.shooting->_ammo->Bullets, bullets + 150);
    g.Run(1, [&] { fastest = std::max(fastest, g.body().velocity().Magnitude()); });
    crate = NextCrate();
    ASSERT_NE(crate, nullptr);
    Vector3 apart = crate->transform().position() - g.position();
    apart.y = 0;
    EXPECT_GT(apart.Magnitude(), 0.8f) << "clear of the player";
    EXPECT_LT(fastest, 1.0f) << "the player is not shoved by a crate appearing inside it";
    EXPECT_FALSE(g.health->IsDead);

    // With the spot and all round it taken, the next crate waits until they are clear.
    GameObject& heap = g.world.Create("Heap");
    heap.transform().SetPosition(TurretLayout::kAmmoCrate + Vector3(0, 0.5f, 0));
    heap.AddComponent<BoxCollider>().SetSize(Vector3(5, 1, 5));
    heap.AddComponent<Rigidbody>().SetKinematic(true);
    g.Place(Vector3(-14.5f, 0.9f, -4));
    g.Run(0.5f);
    Drop(*crate);
    g.Run(3);
    EXPECT_EQ(NextCrate(), nullptr) << "no crate comes out inside what lies there";
    Object::Destroy(heap);
    ASSERT_TRUE(g.RunUntil([] { return NextCrate() != nullptr; }, 1)) << "one does once it is clear";
    EXPECT_LT((NextCrate()->transform().position() - TurretLayout::kAmmoCrate).Magnitude(), 0.1f);
}

TEST(TrapsAndTurret, TheTurretsViewOnTheCrowdInAWindow) {
    if (!ProbeWindow()) GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
    engine::testing::TempFolder folder("turret-shot");
    Play g;
    g.Start();
    g.Place(TurretLayout::kSeatVolume);
    ASSERT_TRUE(g.RunUntil([&] { return g.turret->isActivated; }, 2));
    ASSERT_TRUE(g.RunUntil([&] { return g.Target() != nullptr; }, 20));
    g.Run(1.5f, [&] {
        if (auto* bot = g.Target()) g.AimAt(*bot);
    });
    g.input().Press("<Keyboard>/leftCtrl");
    WindowOptions options = ShotWindow(folder / "turret.png", 40);
    ASSERT_EQ(RunWindowed(g.world.world(), options), 0);
    auto image = Texture::Load(options.screenshotPath);
    ASSERT_TRUE(image);
    const int tracer = CountPixels(
        *image, [](const Color32& p) { return p.r > 230 && p.g > 170 && p.b < 150 && p.r > p.b + 100; });
    EXPECT_GT(tracer, 20) << "the guns' tracers show";
    KeepShot(options.screenshotPath);
}

} // namespace
