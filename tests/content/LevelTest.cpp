// What the game scene's level is made of, as later work (bots walking the static geometry,
// the respawn picking points) relies on it.
#include "content/Level.h"
#include "character/locomotion/Rail.h"
#include "character/player/CharSpawnPoints.h"
#include "content/Layers.h"
#include "content/Player.h"
#include "content/Props.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "health/DeathTrigger.h"
#include "tests/content/GameSession.h"

#include <vector>

using namespace engine;
using namespace Korvane;
using content::LevelLayout;
using content::testing::GameSession;

namespace {

TEST(Level, SolidGeometryIsStaticPropsMoveAndThePitKills) {
    GameSession g;
    g.Boot();
    std::vector<Collider*> colliders;
    g.world.world().FindObjectsOfType(colliders);
    int statics = 0, props = 0, deadly = 0;
    for (Collider* collider : colliders) {
        // The mechanisms' volumes and gate have their own test (LevelMechanismsTest), and so do
        // the traps' and the turret's (TrapsTurretTest).
        const std::string& root = collider->transform().root().gameObject().name();
        if (collider->GetComponentInParent<CharacterController>() ||
            collider->gameObject().layer() == content::kBoneLayer || root == "LevelMechanisms" ||
            root == "Traps" || root == "TurretTower")
            continue;
        SCOPED_TRACE(collider->gameObject().name());
        // A collider of a body (its own or one above, as a ragdoll's feet) moves with it.
        if (collider->attachedRigidbody()) {
            EXPECT_FALSE(collider->gameObject().isStatic()) << "a prop moves";
            ++props;
        } else if (collider->isTrigger()) {
            EXPECT_NE(collider->GetComponent<DeathTrigger>(), nullptr);
            ++deadly;
        } else {
            EXPECT_TRUE(collider->gameObject().isStatic()) << "solid level geometry is static";
            ++statics;
        }
    }
    EXPECT_GT(statics, 20);
    EXPECT_GE(props, 10) << "crates, barrels and the plank";
    EXPECT_EQ(deadly, 2) << "the pit's trigger and the safety net under the level";
    EXPECT_NE(g.world.world().FindFirstObjectOfType<ConfigurableJoint>(), nullptr) << "the plank's pivot";
    EXPECT_NE(g.world.world().FindFirstObjectOfType<Rail>(), nullptr);
    EXPECT_NE(g.world.world().FindFirstObjectOfType<Light>(), nullptr);

    CharSpawnPoints* spawns = CharSpawnPoints::CurrentInstance();
    ASSERT_NE(spawns, nullptr);
    ASSERT_GE(spawns->_points.size(), 3u);
    EXPECT_EQ(CharSpawnPoints::GetZeroPoint()->position(), LevelLayout::kSpawnPoints[0]);
}

// The player dropped into the pit dies there, before it reaches the floor.
TEST(Level, TheDeathTriggerFillsThePitsLowerHalf) {
    GameSession g;
    g.Boot();
    g.Run(1.5f);
    const Vector3 pit((LevelLayout::kPitMinX + LevelLayout::kPitMaxX) / 2, 0,
                      (LevelLayout::kPitMinZ + LevelLayout::kPitMaxZ) / 2);
    g.body().SetPosition(pit + Vector3(0, 3, 0));
    g.body().SetVelocity(Vector3::zero);
    ASSERT_TRUE(g.RunUntil([&] { return g.health->IsDead; }, 3));
    EXPECT_LT(g.position().y, 0);
    EXPECT_GT(g.position().y, LevelLayout::kPitFloor);
}

// A player that leaves the level (here put beyond the north wall) is put back at a spawn point
// by the legal play area; one that still gets below the level dies in the safety net's volume,
// comes to rest on its floor and is respawned at a spawn point.
TEST(Level, LeavingTheLevelEndsInARespawnNotAFallWithoutEnd) {
    for (const Vector3& from : {Vector3(0, 2, 80), Vector3(0, -35, 80)}) {
        SCOPED_TRACE(from.y);
        const bool below = from.y < -25;
        GameSession g;
        g.Boot();
        g.Run(1.5f);
        g.body().SetPosition(from);
        g.body().SetVelocity(Vector3::zero);
        if (below) {
            ASSERT_TRUE(g.RunUntil([&] { return g.health->IsDead; }, 5));
            ASSERT_TRUE(g.RunUntil([&] { return !g.health->IsDead; }, 30)) << "respawned";
        } else {
            g.Run(1.5f);
            EXPECT_FALSE(g.health->IsDead);
        }
        bool atSpawn = false;
        for (const Vector3& point : LevelLayout::kSpawnPoints)
            atSpawn = atSpawn || (g.position() - point).Magnitude() < 1;
        EXPECT_TRUE(atSpawn) << g.position().x << ", " << g.position().y << ", " << g.position().z;
    }
}

// Every spawn point takes a player put back from beyond the north wall: it stands there, on
// its hover and not knocked over, its skin with it. The way back crosses the level, walls and
// all; a skin that followed the body over it swept its bones through them, and the first one
// struck threw the body back north.
TEST(Level, EverySpawnPointTakesAPlayerPutBackIntoTheLevelStanding) {
    for (size_t i = 0; i < LevelLayout::kSpawnPoints.size(); ++i) {
        const Vector3 point = LevelLayout::kSpawnPoints[i];
        SCOPED_TRACE(i);
        GameSession g;
        g.Boot();
        g.Run(1.5f);
        CharSpawnPoints* spawns = CharSpawnPoints::CurrentInstance();
        ASSERT_NE(spawns, nullptr);
        ASSERT_EQ(spawns->_points.size(), LevelLayout::kSpawnPoints.size());
        spawns->_points = {spawns->_points[i]};
        g.body().SetPosition(Vector3(0, 2, 80));
        g.body().SetVelocity(Vector3::zero);
        g.Run(3);
        const Vector3 at = g.position();
        EXPECT_LT(Vector3::Distance(Vector3(at.x, 0, at.z), Vector3(point.x, 0, point.z)), 0.3f)
            << at.x << ", " << at.y << ", " << at.z;
        EXPECT_NEAR(at.y, point.y - 1 + content::PlayerTuning::kRestHeight, 0.05f) << "on the ground";
        EXPECT_FALSE(g.ragdoll->IsActive);
        EXPECT_TRUE(g.character->IsGrounded);
        const Vector3 skin = g.ragdoll->Hips()->position();
        EXPECT_LT(Vector3::Distance(Vector3(skin.x, 0, skin.z), Vector3(at.x, 0, at.z)), 0.5f)
            << "the skin came too";
    }
}

// A put-back past a loose crate: the skin used to ease after the body, its bones coming in
// from where the player left at tens of metres a second, and striking the crate beside the
// spawn point knocked the body over and threw it back the way it came.
TEST(Level, APutBackBesideACrateLeavesThePlayerStandingAndTheCrateInPlace) {
    GameSession g;
    g.Boot();
    g.Run(1.5f);
    CharSpawnPoints* spawns = CharSpawnPoints::CurrentInstance();
    ASSERT_NE(spawns, nullptr);
    spawns->_points = {spawns->_points.front()};
    const Vector3 point = LevelLayout::kSpawnPoints[0];
    // On the way in from the north, just clear of the body standing at the point.
    GameObject* crate = content::SpawnProp(content::PropIds::kCrate, point + Vector3(0, -0.5f, 1.6f));
    ASSERT_NE(crate, nullptr);
    g.Run(0.5f);
    const Vector3 crateAt = crate->transform().position();
    g.body().SetPosition(Vector3(0, 2, 80));
    g.body().SetVelocity(Vector3::zero);
    bool knocked = false;
    g.Run(3, [&] { knocked = knocked || g.ragdoll->IsActive; });
    EXPECT_FALSE(knocked);
    EXPECT_LT(Vector3::Distance(g.position(), point), 0.3f);
    EXPECT_LT(Vector3::Distance(crate->transform().position(), crateAt), 0.3f) << "nothing struck it";
}

// The ramp and the flight of steps carry the hovering character up onto their platforms.
TEST(Level, TheRampAndTheStepsLeadUpToTheirPlatforms) {
    const struct {
        const char* way;
        Vector3 from;
        float untilZ;
        float top;
    } cases[] = {{"ramp", Vector3(-12, 1, 0), 12, 2}, {"steps", Vector3(12, 1, 0), 8, 1.2f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.way);
        GameSession g;
        g.Boot();
        g.Run(1.5f);
        g.body().SetPosition(k.from);
        g.Run(0.5f);
        g.input().Press("<Keyboard>/w");
        EXPECT_TRUE(g.RunUntil([&] { return g.position().z > k.untilZ; }, 4)) << "not held up on the way";
        g.input().Release("<Keyboard>/w");
        g.Run(1);
        EXPECT_TRUE(g.character->IsGrounded);
        EXPECT_NEAR(g.position().y, k.top + content::PlayerTuning::kRestHeight, 0.05f);
        EXPECT_FALSE(g.ragdoll->IsActive);
    }
}

} // namespace
