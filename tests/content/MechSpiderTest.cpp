// The mech spider in the game scene: it walks between its points on stepping legs that
// stomp the ground.
#include "actors/mech/MechSpider.h"
#include "actors/mech/MechSpiderLeg.h"
#include "content/Mech.h"
#include "engine/ik/ChainIK.h"
#include "tests/content/GameSession.h"

#include <algorithm>
#include <vector>

using namespace engine;
using content::testing::GameSession;

TEST(MechSpiderInLevel, WalksItsLoopOnLegsThatStepAndStomp) {
    GameSession g;
    g.Boot();
    auto* spider = World::Current().FindFirstObjectOfType<MechSpider>();
    ASSERT_NE(spider, nullptr);
    std::vector<MechSpiderLeg*> legs;
    World::Current().FindObjectsOfType(legs);
    ASSERT_EQ(legs.size(), 4u);
    int stomps = 0;
    for (MechSpiderLeg* leg : legs)
        leg->onStomp.Add([&](Vector3) { ++stomps; });

    const Vector3 start = spider->transform().position();
    float farthest = 0;
    float worstFoot = 0;
    g.Run(20, [&] {
        Vector3 at = spider->transform().position();
        farthest = std::max(farthest, Vector3::Distance(at, start));
        for (MechSpiderLeg* leg : legs) {
            // Every foot stays under the body's reach and on the ground.
            Vector3 foot = leg->ik->points().back().transform->position();
            worstFoot =
                std::max(worstFoot, Vector3::Distance(foot, at) > 4.0f ? Vector3::Distance(foot, at) : 0.0f);
        }
    });
    EXPECT_GT(farthest, 5.0f) << "it walks toward its other points";
    EXPECT_GT(stomps, 20) << "its legs step as it goes";
    EXPECT_EQ(worstFoot, 0.0f) << "a foot was left behind";
    // Every foot stands on the ground or on a prop lying there, never in the air.
    for (MechSpiderLeg* leg : legs) {
        EXPECT_LT(leg->ik->points().back().transform->position().y, 1.2f);
        EXPECT_GT(leg->ik->points().back().transform->position().y, 0.0f);
    }
}
