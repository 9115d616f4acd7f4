#include "engine/nav/NavMesh.h"
#include "engine/core/Quaternion.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Does the segment a..b pass through the rectangle [x0, x1] x [z0, z1] (seen from above)?
bool CrossesRect(Vector3 a, Vector3 b, float x0, float x1, float z0, float z1) {
    const int steps = 400;
    for (int i = 0; i <= steps; ++i) {
        Vector3 p = Vector3::LerpUnclamped(a, b, static_cast<float>(i) / steps);
        if (p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1) return true;
    }
    return false;
}

// A 20 x 20 floor whose top is at height 0.
NavMeshGeometry Floor() {
    NavMeshGeometry level;
    level.AddBox({0, -0.1f, 0}, {20, 0.2f, 20});
    return level;
}

// The floor with a wall along x = 0 from z = -10 to z = 6 (a gap from 6 to 10).
NavMeshGeometry FloorWithWall() {
    NavMeshGeometry level = Floor();
    level.AddBox({0, 1, -2}, {0.2f, 2, 16});
    return level;
}

class NavMeshTest : public ::testing::Test {
protected:
    testing::TestWorld world;
    NavMesh mesh;
};

TEST_F(NavMeshTest, APathGoesAroundAWallBetweenTwoPoints) {
    ASSERT_TRUE(mesh.Build(FloorWithWall()));
    Vector3 from(-5, 0, 0), to(5, 0, 0);
    NavPath path = mesh.CalculatePath(from, to);
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_LT(Vector3::Distance(path.corners.front(), from), 0.2f);
    EXPECT_LT(Vector3::Distance(path.corners.back(), to), 0.2f);
    for (size_t i = 1; i < path.corners.size(); ++i) {
        EXPECT_FALSE(CrossesRect(path.corners[i - 1], path.corners[i], -0.1f, 0.1f, -10, 6)) << i;
        EXPECT_NEAR(path.corners[i].y, 0.0f, 0.2f);
    }
    // It rounds the wall's end, keeping the walker's radius from it.
    float around = 2 * std::sqrt(5.0f * 5.0f + 6.3f * 6.3f);
    EXPECT_GT(path.length(), around - 0.3f);
    EXPECT_LT(path.length(), around + 1.0f);
    bool passesTheEnd = false;
    for (const Vector3& c : path.corners)
        passesTheEnd |= c.z > 6.0f && std::fabs(c.x) < 0.6f;
    EXPECT_TRUE(passesTheEnd);

    // Without the wall the way is straight.
    ASSERT_TRUE(mesh.Build(Floor()));
    path = mesh.CalculatePath(from, to);
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_EQ(path.corners.size(), 2u);
    EXPECT_NEAR(path.length(), 10.0f, 0.05f);
}

TEST_F(NavMeshTest, PointsAreTakenOntoTheWalkableSurface) {
    ASSERT_TRUE(mesh.Build(FloorWithWall()));
    EXPECT_GT(mesh.polygonCount(), 0);
    Vector3 onMesh;
    ASSERT_TRUE(mesh.SamplePosition({3, 1, 3}, 2, onMesh));
    EXPECT_NEAR(onMesh.x, 3, 1e-3f);
    EXPECT_NEAR(onMesh.z, 3, 1e-3f);
    EXPECT_NEAR(onMesh.y, 0, 0.15f);
    EXPECT_FALSE(mesh.SamplePosition({3, 5, 3}, 2, onMesh));
    EXPECT_FALSE(mesh.SamplePosition({40, 0, 0}, 5, onMesh));
    // Inside the wall: the nearest walkable point is beside it, a walker's radius away.
    ASSERT_TRUE(mesh.SamplePosition({0.05f, 0, 0}, 2, onMesh));
    EXPECT_GE(std::fabs(onMesh.x), 0.3f);
    EXPECT_LT(std::fabs(onMesh.x), 0.6f);
    float height = 9;
    ASSERT_TRUE(mesh.HeightAt({-4, 1.5f, 4}, height));
    EXPECT_NEAR(height, 0.0f, 0.15f);
}

TEST_F(NavMeshTest, RandomPointsAreOnTheMeshAndReachable) {
    ASSERT_TRUE(mesh.Build(FloorWithWall()));
    for (int i = 0; i < 50; ++i) {
        Vector3 p;
        ASSERT_TRUE(mesh.RandomPoint(p));
        EXPECT_LE(std::fabs(p.x), 10.0f);
        EXPECT_LE(std::fabs(p.z), 10.0f);
        EXPECT_NEAR(p.y, 0.0f, 0.2f);
        EXPECT_FALSE(p.x > -0.3f && p.x < 0.3f && p.z < 6) << p.x << " " << p.z;

        Vector3 near;
        ASSERT_TRUE(mesh.RandomPointAround({-5, 0, -5}, 3, near));
        EXPECT_EQ(mesh.CalculatePath({-5, 0, -5}, near).status, NavPathStatus::Complete);
        EXPECT_LT(Vector3::Distance(near, {-5, 0, -5}), 3 + 4.0f); // within the circle's polygons
    }
    // The game's random stream drives the draws: the same seed gives the same point.
    Random::InitState(7);
    Vector3 a, b;
    mesh.RandomPoint(a);
    Random::InitState(7);
    mesh.RandomPoint(b);
    EXPECT_EQ(a, b);
}

TEST_F(NavMeshTest, ClimbSlopeAndSeparateIslandsDecideReachability) {
    NavMeshGeometry level = Floor();
    level.AddBox({-6, 0.15f, 0}, {3, 0.3f, 3}); // a step the walker climbs
    level.AddBox({6, 0.6f, 0}, {3, 1.2f, 3});   // a block it cannot climb
    level.AddBox({0, -0.1f, 30}, {6, 0.2f, 6}); // an island across a gap
    // Ramps up to the side: one at 30 degrees, one at 60.
    auto ramp = [&](float x, float degrees) {
        float run = 4.0f;
        float rise = run * std::tan(degrees * Mathf::Deg2Rad);
        level.AddMesh(Matrix4x4::identity,
                      {{x - 1, 0, 4}, {x + 1, 0, 4}, {x + 1, rise, 4 + run}, {x - 1, rise, 4 + run}},
                      {0, 2, 1, 0, 3, 2});
        return Vector3(x, rise * 0.5f, 4 + run * 0.5f);
    };
    Vector3 gentle = ramp(-4, 30);
    Vector3 steep = ramp(4, 60);
    ASSERT_TRUE(mesh.Build(level));

    Vector3 start(0, 0, -5);
    EXPECT_EQ(mesh.CalculatePath(start, {-6, 0.3f, 0}).status, NavPathStatus::Complete);
    EXPECT_NE(mesh.CalculatePath(start, {6, 1.2f, 0}).status, NavPathStatus::Complete);
    EXPECT_EQ(mesh.CalculatePath(start, gentle).status, NavPathStatus::Complete);
    Vector3 onSteep;
    EXPECT_FALSE(mesh.SamplePosition(steep, 0.5f, onSteep));

    NavPath toIsland = mesh.CalculatePath(start, {0, 0, 30});
    EXPECT_EQ(toIsland.status, NavPathStatus::Partial);
    ASSERT_FALSE(toIsland.corners.empty());
    EXPECT_LT(toIsland.corners.back().z, 10.1f); // ends at the near edge of its own floor
    EXPECT_GT(toIsland.corners.back().z, 9.0f);
}

TEST_F(NavMeshTest, RoundObstaclesAreWalkedAroundAndEmptyLevelsBuildNothing) {
    NavMeshGeometry level = Floor();
    level.AddSphere({0, 0.5f, 0}, 1.0f);
    level.AddCapsule({0, 0.5f, 4}, {0, 2.5f, 4}, 0.75f);
    ASSERT_TRUE(mesh.Build(level));
    Vector3 onMesh;
    EXPECT_FALSE(mesh.SamplePosition({0, 0, 0}, 0.5f, onMesh)); // under the ball
    EXPECT_FALSE(mesh.SamplePosition({0, 0, 4}, 0.5f, onMesh)); // at the pillar
    NavPath path = mesh.CalculatePath({-4, 0, 0}, {4, 0, 0});
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    for (size_t i = 1; i < path.corners.size(); ++i)
        EXPECT_FALSE(CrossesRect(path.corners[i - 1], path.corners[i], -0.9f, 0.9f, -0.9f, 0.9f));

    EXPECT_FALSE(mesh.Build(NavMeshGeometry()));
    EXPECT_FALSE(mesh.valid());
    EXPECT_EQ(mesh.CalculatePath({0, 0, 0}, {1, 0, 0}).status, NavPathStatus::Invalid);
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "no geometry"));

    // A floor hundreds of metres wide at the default cell would take gigabytes: refused at once.
    NavMeshGeometry vast;
    vast.AddBox({0, -64, 0}, {600, 1, 600});
    EXPECT_FALSE(mesh.Build(vast));
    EXPECT_FALSE(mesh.valid());
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "more than one tile holds"));
}

TEST(NavMeshGeometryTest, ClosedShapesFaceOutward) {
    NavMeshGeometry g;
    g.AddBox(Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(20, 40, 10), {2, -1, 3}), {0.5f, 0, 0}, {1, 2, 1});
    g.AddCapsule({0, 0, 0}, {0, 3, 1}, 0.5f);
    g.AddSphere({5, 5, 5}, 2);
    // For a closed outward-facing surface the signed volume is positive (divergence theorem).
    double volume = 0;
    const auto& v = g.vertices();
    const auto& idx = g.indices();
    for (size_t i = 0; i < idx.size(); i += 3) {
        const Vector3& a = v[static_cast<size_t>(idx[i])];
        const Vector3& b = v[static_cast<size_t>(idx[i + 1])];
        const Vector3& c = v[static_cast<size_t>(idx[i + 2])];
        volume += Vector3::Dot(a, Vector3::Cross(b, c)) / 6.0;
    }
    double expected = 1 * 2 * 1 * 2 * 1 * 3 + 0; // the box, scaled
    double capsule = Mathf::PI * 0.25 * std::sqrt(10.0) + 4.0 / 3.0 * Mathf::PI * 0.125;
    double sphere = 4.0 / 3.0 * Mathf::PI * 8;
    EXPECT_GT(volume, 0.9 * (expected + capsule + sphere));
    EXPECT_LT(volume, 1.01 * (expected + capsule + sphere));

    // A mirroring placement keeps a mesh's up-facing triangle facing up.
    NavMeshGeometry m;
    m.AddMesh(Matrix4x4::Scale({-1, 1, 1}), {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
    Vector3 n = Vector3::Cross(m.vertices()[1] - m.vertices()[0], m.vertices()[2] - m.vertices()[0]);
    EXPECT_GT(n.y, 0.0f);
}

} // namespace
} // namespace engine
