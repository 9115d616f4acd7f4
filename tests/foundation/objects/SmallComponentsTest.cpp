/*
 * Checks writing a number into a character array of fixed size and drawing random points from a
 * turned rectangle. The first test runs through a table of values and sizes; the second maps each
 * point back into the rectangle's own space to check its limits and spread.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "foundation/data/StringsExtension.h"
#include "foundation/objects/RectangleCoordinates.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Spaces fill the left side, and leading digits that do not fit are dropped: 12345 into three
// characters leaves 345, and 100 into two leaves 00.
TEST(StringsExtensionTest, ToCharArrayWritesRightAligned) {
    struct Case {
        int value;
        size_t size;
        std::string text;
    } cases[] = {
        {7, 4, "   7"}, {12345, 3, "345"}, {0, 2, " 0"},      {10, 2, "10"},
        {100, 2, "00"}, {42, 1, "2"},      {905, 5, "  905"},
    };
    for (const Case& c : cases) {
        // The filler makes any character that the call leaves unwritten show up in the comparison.
        std::string array(c.size, 'x');
        StringsExtension::ToCharArray(c.value, array);
        EXPECT_EQ(array, c.text) << c.value << " into " << c.size;
    }
    std::string none;
    StringsExtension::ToCharArray(5, none); // nothing to write into
    EXPECT_TRUE(none.empty());
}

TEST(RectangleCoordinatesTest, RandomPointsStayInsideTheTurnedRectangle) {
    testing::TestWorld world;
    GameObject& object = world.Create("Zone");
    object.transform().SetPosition(Vector3(10, 2, -4));
    object.transform().SetRotation(Quaternion::Euler(0, 30, 0));
    auto& zone = object.AddComponent<RectangleCoordinates>();
    zone._halfSides = Vector2(3, 1);

    Vector2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
    for (int i = 0; i < 2000; ++i) {
        // In local space the offset and the 30 degree turn drop out, so the limits are simply the
        // half sides.
        Vector3 local = object.transform().InverseTransformPoint(zone.GetRandomPoint());
        ASSERT_NEAR(local.y, 0, 1e-4f);
        ASSERT_LE(std::abs(local.x), 3 + 1e-4f);
        ASSERT_LE(std::abs(local.z), 1 + 1e-4f);
        // The y of lo and hi holds the local z.
        lo = Vector2(std::min(lo.x, local.x), std::min(lo.y, local.z));
        hi = Vector2(std::max(hi.x, local.x), std::max(hi.y, local.z));
    }
    // It covers the whole rectangle, not a corner of it.
    EXPECT_LT(lo.x, -2.8f);
    // With an even spread, about 3 percent of the points (0.2 of 6) lie beyond 2.8, so 2000 draws
    // all but surely reach it.
    EXPECT_GT(hi.x, 2.8f);
    EXPECT_LT(lo.y, -0.9f);
    EXPECT_GT(hi.y, 0.9f);

    // Without any extent, only the centre is left to return.
    zone._halfSides = Vector2(0, 0);
    Vector3 point = zone.GetRandomPoint();
    EXPECT_NEAR(Vector3::Distance(point, Vector3(10, 2, -4)), 0, 1e-5f);
}

} // namespace
} // namespace engine
