/*
 * Checks an aim point kept in one static slot: it is empty until a component wakes, the first to
 * wake claims it, and static accessors read that winner's transform and current position.
 */
#include "world/building/AimTarget.h"
#include "engine/core/GameObject.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using BuildingSystem::AimTarget;
using engine::testing::TestWorld;

namespace {

TEST(AimTarget, TheFirstToWakeWinsAndItsPositionFollowsItEachFrame) {
    TestWorld world;
    EXPECT_EQ(AimTarget::Instance(), nullptr);
    EXPECT_EQ(AimTarget::T(), nullptr);

    GameObject& first = world.Create("First");
    first.transform().SetPosition(Vector3(1, 2, 3));
    auto& winner = first.AddComponent<AimTarget>();
    EXPECT_EQ(AimTarget::Instance(), &winner);
    EXPECT_EQ(AimTarget::T(), &first.transform());
    EXPECT_EQ(AimTarget::Pos(), Vector3(1, 2, 3));

    GameObject& second = world.Create("Second");
    second.AddComponent<AimTarget>();
    // A Ref tests false once its object is destroyed, so the second object can still be asked
    // about after the frame that removes it.
    Ref<GameObject> late(&second);
    world.Frames(1);
    EXPECT_FALSE(late) << "a later one removes its own object";
    EXPECT_EQ(AimTarget::Instance(), &winner);

    first.transform().SetPosition(Vector3(-4, 0, 9));
    world.Frames(1);
    EXPECT_EQ(AimTarget::Pos(), Vector3(-4, 0, 9));
}

} // namespace
