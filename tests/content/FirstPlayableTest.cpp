// The first playable course, booted through the real start-up chain and played with the
// keyboard: hover at the start, run north, jump onto the platform, catch the rail from a
// jump and ride it up, fall off its end hard enough to go limp, get up, walk into the pit and
// come back at a spawn point.
#include "character/player/PlayerTP.h"
#include "content/Level.h"
#include "content/Player.h"
#include "tests/content/GameSession.h"

#include <algorithm>
#include <string>

using namespace engine;
using namespace Korvane;
using content::LevelLayout;
using content::PlayerTuning;
using content::testing::GameSession;

namespace {

using C = CharacterThirdPerson;

class FirstPlayable : public ::testing::Test {
protected:
    void SetUp() override { g.Boot(); }

    void Tap(const char* key) {
        g.input().Press(key);
        g.Run(0.1f);
        g.input().Release(key);
    }
    bool OnPlatform() const {
        const Vector3 p = g.position();
        return std::fabs(p.x - LevelLayout::kPlatformCentre.x) < LevelLayout::kPlatformSize.x / 2 &&
               std::fabs(p.z - LevelLayout::kPlatformCentre.z) < LevelLayout::kPlatformSize.z / 2;
    }
    // The capsule's lowest point over the floor beneath it never goes under the floor.
    float CapsuleBottom() const { return g.position().y + 0.2f - 0.65f; }

    GameSession g;
};

TEST_F(FirstPlayable, TheCourseFromTheStartToThePitAndTheRespawn) {
    const float rest = PlayerTuning::kRestHeight;
    const Vector3 start = LevelLayout::kSpawnPoints[0];

    // Hovering at the start: the spring holds the capsule at its rest height over the floor.
    g.Run(2);
    EXPECT_NEAR(g.position().x, start.x, 0.01f);
    EXPECT_NEAR(g.position().z, start.z, 0.01f);
    EXPECT_NEAR(g.position().y, rest, 0.02f);
    EXPECT_TRUE(g.character->IsGrounded);
    EXPECT_GT(CapsuleBottom(), 0.3f);

    // Running north, the way the camera looks, at the implant's speed.
    g.input().Press("<Keyboard>/w");
    ASSERT_TRUE(g.RunUntil([&] { return g.position().z > 5; }, 3));
    EXPECT_NEAR(g.body().velocity().z, PlayerTuning::kSpeed, 0.1f);
    EXPECT_NEAR(g.position().y, rest, 0.03f);
    EXPECT_TRUE(g.character->StateMachine.IsIn<C::RunState>());

    // A running jump onto the platform, then standing there at the rest height over its top.
    Tap("<Keyboard>/space");
    ASSERT_TRUE(g.RunUntil([&] { return OnPlatform() && g.position().z > 8.5f; }, 2));
    g.input().Release("<Keyboard>/w");
    g.Run(1.5f);
    EXPECT_TRUE(OnPlatform());
    EXPECT_TRUE(g.character->IsGrounded);
    EXPECT_NEAR(g.position().y, LevelLayout::kPlatformTop + rest, 0.03f);
    EXPECT_LT(g.body().velocity().Magnitude(), 0.05f);

    // A step forward and a jump up to the rail overhead: the probe catches it and the ride
    // climbs it northwards.
    g.input().Press("<Keyboard>/w");
    ASSERT_TRUE(g.RunUntil([&] { return g.position().z > 10.8f; }, 2));
    Tap("<Keyboard>/space");
    g.input().Release("<Keyboard>/w");
    ASSERT_TRUE(g.RunUntil([&] { return g.character->StateMachine.IsIn<C::RailedState>(); }, 1.5f))
        << "caught in the air";
    const Vector3 caught = g.position();
    float highest = caught.y;
    bool stayedOn = g.RunUntil(
        [&] {
            highest = std::max(highest, g.position().y);
            return !g.character->StateMachine.IsIn<C::RailedState>();
        },
        6);
    EXPECT_TRUE(stayedOn) << "the ride ends at the rail's end";
    EXPECT_GT(g.position().z, LevelLayout::kRailPoints.back().z - 1.5f) << "ridden to the end";
    EXPECT_GT(highest, LevelLayout::kRailPoints.back().y - 1) << "hanging under the rail, high up";

    // Thrown off the end, high above the ground: the landing is hard enough to go limp.
    ASSERT_TRUE(g.RunUntil([&] { return g.ragdoll->IsActive; }, 3)) << "a hard landing";
    EXPECT_TRUE(g.character->StateMachine.IsIn<C::DisabledState>());
    EXPECT_FALSE(g.health->IsDead) << "a fall is not deadly";

    // It lies still, the staged stop brings the capsule under the hips, the get-up plays and
    // the character hovers again where it fell, hurt but alive.
    ASSERT_TRUE(g.RunUntil([&] { return !g.ragdoll->IsActive; }, 10)) << "the ragdoll settles and stops";
    ASSERT_TRUE(g.RunUntil([&] { return !g.character->StateMachine.IsIn<C::DisabledState>(); }, 4))
        << "gets up";
    EXPECT_EQ(g.character->controlLocks(), 0);
    EXPECT_LT(g.health->HP, static_cast<int>(PlayerTuning::kHealth)) << "the bones took the fall";
    EXPECT_FALSE(g.health->IsDead);
    g.Run(0.5f);
    EXPECT_TRUE(g.character->IsGrounded);
    EXPECT_NEAR(g.position().y, rest, 0.03f);

    // On into the pit: the death trigger kills, and the respawn puts the character back at a
    // spawn point, whole and invulnerable for ten seconds.
    g.input().Press("<Keyboard>/w");
    ASSERT_TRUE(g.RunUntil([&] { return g.health->IsDead; }, 4)) << "the pit kills";
    g.input().Release("<Keyboard>/w");
    EXPECT_LT(g.position().y, 0) << "down in the pit";
    ASSERT_TRUE(g.RunUntil([&] { return !g.health->IsDead; }, 20)) << "the respawn sequence ends";
    const float respawned = Time::time();
    ASSERT_TRUE(g.RunUntil([&] { return !g.character->StateMachine.IsIn<C::DisabledState>(); }, 2));
    g.Run(1);
    const Vector3 at = g.position();
    float nearest = 1e9f;
    for (const Vector3& point : LevelLayout::kSpawnPoints)
        nearest = std::min(nearest, Vector3::Distance(Vector3(at.x, 0, at.z), Vector3(point.x, 0, point.z)));
    EXPECT_LT(nearest, 0.05f) << "at a spawn point";
    EXPECT_NEAR(at.y, rest, 0.03f);
    EXPECT_EQ(g.health->HP, static_cast<int>(PlayerTuning::kHealth));
    EXPECT_TRUE(g.health->IsInvul);
    g.health->ApplyDamage(30);
    EXPECT_EQ(g.health->HP, static_cast<int>(PlayerTuning::kHealth)) << "invulnerable";
    g.Run(respawned + 9.5f - Time::time());
    EXPECT_TRUE(g.health->IsInvul);
    g.Run(1);
    EXPECT_FALSE(g.health->IsInvul) << "for ten seconds";
    EXPECT_FALSE(g.ragdoll->IsActive);
    EXPECT_EQ(g.world.log().Count(LogLevel::Error), 0);
}

} // namespace
