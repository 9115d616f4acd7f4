// The sentry yard, played: the player walks in, both sentries turn on it and it takes
// damage; walking out, the fire stops.
#include "content/Sentries.h"
#include "health/Health.h"
#include "tests/content/GameSession.h"
#include "weapons/AIAimGuns.h"

using namespace engine;
using namespace Korvane;
using content::SentriesLayout;
using content::testing::GameSession;

namespace {

TEST(SentriesPlayed, ThePlayerInTheYardIsShotAndOutsideItIsLeftAlone) {
    GameSession g;
    g.Boot();
    g.Run(1);
    auto* hitscan = g.world.world().FindFirstObjectOfType<AIAimHitscanGun>();
    auto* missiles = g.world.world().FindFirstObjectOfType<AIAimProjectileGun>();
    ASSERT_NE(hitscan, nullptr);
    ASSERT_NE(missiles, nullptr);
    const int before = g.health->HP;

    // Walking in from the yard's south edge.
    g.body().SetPosition(SentriesLayout::kYard + Vector3(0, 1, -6));
    g.body().SetVelocity(Vector3::zero);
    g.Run(0.5f);
    g.input().Press("<Keyboard>/w");
    ASSERT_TRUE(g.RunUntil([&] { return hitscan->_target || missiles->_target; }, 3))
        << "the sentries see the player";
    g.input().Release("<Keyboard>/w");
    g.Run(4);
    EXPECT_LT(g.health->HP, before) << "shot while inside";

    g.body().SetPosition(SentriesLayout::kYard + Vector3(0, 1, -12));
    g.body().SetVelocity(Vector3::zero);
    EXPECT_TRUE(g.RunUntil([&] { return !hitscan->_target && !missiles->_target; }, 3))
        << "both sentries drop the player once it is out";
}

} // namespace
