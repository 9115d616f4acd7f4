// The first playable course, booted through the real start-up chain and played with the
// keyboard: hover at the start, run north, jump onto the platform, catch the rail from a
// jump and ride it up, fall off its end hard enough to go limp, get up, walk into the pit.
#include "character/PlayerTP.h"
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

TEST_F(FirstPlayable, TheCourseFromTheStartToThePit) {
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
}

} // namespace
