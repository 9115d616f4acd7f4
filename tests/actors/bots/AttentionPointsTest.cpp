// The wander and flee points and a bot with no usable point.
#include "tests/actors/bots/BotFixture.h"

namespace Korvane::Bots::testing {
namespace {

TEST_F(BotTest, TheSearchesTakeTheHighestIndexAmongEqualDistancesAndTheFarthestIgnoresZero) {
    // Manhattan distances from the origin: 4, 7, 7.
    points->Points[0]->SetPosition(Vector3(1, 0, 3));
    points->Points[1]->SetPosition(Vector3(-3, 2, 2));
    points->Points[2]->SetPosition(Vector3(0, 0, -7));
    // Points 1 and 2 tie at 7, and the higher index wins.
    EXPECT_EQ(AttentionPoints::GetFarest(Vector3::zero), points->Points[2].get());
    EXPECT_EQ(AttentionPoints::GetNearest(Vector3::zero), points->Points[0].get());
    // Now all three points are at Manhattan distance 7. By straight-line length point 1, at about
    // 4.1, would be the nearest, so the next check also tells the two measures apart.
    points->Points[0]->SetPosition(Vector3(0, 7, 0));
    EXPECT_EQ(AttentionPoints::GetNearest(Vector3::zero), points->Points[2].get())
        << "ties: the highest index";
    EXPECT_FALSE(world.log().Contains(LogLevel::Warning, "AttentionPoints"));
}

TEST_F(BotTest, WithNoUsablePointTheSearchesAnswerNoneAndWarnOnce) {
    struct Case {
        const char* name;
        std::function<Transform*()> search;
    };
    for (auto& point : points->Points)
        point->SetPosition(Vector3(1, 1, 1));
    // The cases run in this order and build on each other: the second empties the list whose
    // points the first used, and the third disables the component while the list is still empty.
    const Case cases[] = {
        {"every point at the position", [] { return AttentionPoints::GetFarest(Vector3(1, 1, 1)); }},
        {"an empty list",
         [this] {
             points->Points.clear();
             return AttentionPoints::GetRandom();
         }},
        {"the list disabled",
         [this] {
             points->SetEnabled(false);
             return AttentionPoints::GetNearest(Vector3::zero);
         }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.search(), nullptr) << c.name;
    // Three searches have failed by now, so a warning for each of them would make this 3.
    int warnings = 0;
    for (const auto& line : world.log().Lines())
        if (line.text.find("no usable attention point") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(BotTest, ABotWithNowhereToGoStandsAndAFleeingOneWalksOnFromWhereItIs) {
    BotBehaviour& bot = WalkingBot();
    // Emptied only after the bot walks, so it has to cope with losing its points midway.
    points->Points.clear();
    bot._movement->StandStill();
    world.Seconds(1);
    EXPECT_TRUE(bot.StateMachine.IsIn<BotBehaviour::WalkState>());
    EXPECT_LT(Vector3::Distance(Destination(bot), bot.transform().position()), 0.5f) << "it stands";
    Hit(bot, Attacker(Vector3(5, 0, 0)));
    world.Frames(2);
    // Looked at two frames after the hit: with no point to flee to, the bot must be walking and
    // not left in the flee state.
    EXPECT_TRUE(bot.StateMachine.IsIn<BotBehaviour::WalkState>());
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "no usable attention point"));
}

} // namespace
} // namespace Korvane::Bots::testing
