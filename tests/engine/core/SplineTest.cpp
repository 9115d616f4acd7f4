#include "engine/core/Spline.h"
#include "engine/core/Transform.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    if (Vector3::Distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

// The same straight run from (0,0,0) to (0,0,10), built three ways.
Spline StraightSpline(SplineType type) {
    switch (type) {
    case SplineType::Linear: // uneven knots: the parameter still runs evenly
        return Spline::Linear({{0, 0, 0}, {0, 0, 1}, {0, 0, 5}, {0, 0, 10}});
    case SplineType::CatmullRom: // evenly spaced knots keep the curve's parameter even
        return Spline::CatmullRom({{0, 0, 0}, {0, 0, 2.5f}, {0, 0, 5}, {0, 0, 7.5f}, {0, 0, 10}});
    case SplineType::Bezier:
        break;
    }
    // Handles a third of the way to each neighbour keep the parameter even along the line.
    return Spline::Bezier({{{0, 0, 0}, {}, {0, 0, 2}},
                           {{0, 0, 6}, {0, 0, -2}, {0, 0, 1.333333f}},
                           {{0, 0, 10}, {0, 0, -1.333333f}, {}}});
}

TEST(SplineTest, TheNearestPointOfAStraightSplineIsTheFootAndTheTangentItsDirection) {
    for (SplineType type : {SplineType::Linear, SplineType::CatmullRom, SplineType::Bezier}) {
        SCOPED_TRACE(static_cast<int>(type));
        Spline spline = StraightSpline(type);
        EXPECT_NEAR(spline.length(), 10.0f, 1e-3f);
        struct Case {
            Vector3 point, foot;
        } cases[] = {
            {{3, 1, 4}, {0, 0, 4}},        {{-2, 0, 0.3f}, {0, 0, 0.3f}},
            {{0, -7, 9.9f}, {0, 0, 9.9f}}, {{0, 0, 6}, {0, 0, 6}}, // on the spline
            {{1, 0, -5}, {0, 0, 0}},                               // beyond the start: the open end
            {{1, 0, 15}, {0, 0, 10}},
        };
        for (const Case& c : cases) {
            SplineNearest nearest = spline.Nearest(c.point, 1024, 2);
            EXPECT_TRUE(Near(nearest.position, c.foot, 1e-3f)) << c.point.z;
            EXPECT_NEAR(nearest.distance, Vector3::Distance(c.point, c.foot), 1e-3f);
            EXPECT_NEAR(nearest.t, c.foot.z / 10.0f, 1e-3f);
            EXPECT_TRUE(Near(spline.EvaluateTangent(nearest.t).Normalized(), Vector3::forward, 1e-3f));
        }
    }
}

TEST(SplineTest, NearestMatchesADenseSearchOnACurvedSpline) {
    Spline spline = Spline::CatmullRom({{0, 0, 0}, {4, 1, 3}, {8, -1, 0}, {12, 2, 5}, {6, 0, 9}});
    // The best of many samples, as an independent answer.
    auto brute = [&](const Vector3& p) {
        float best = Mathf::Infinity;
        for (int i = 0; i <= 200000; ++i)
            best = std::min(best, Vector3::Distance(p, spline.EvaluatePosition(i / 200000.0f)));
        return best;
    };
    for (Vector3 p :
         {Vector3(3, 4, 1), Vector3(9, 0, -2), Vector3(7, 5, 6), Vector3(-3, 0, 0), Vector3(6, 0, 3)}) {
        SplineNearest nearest = spline.Nearest(p, 1024, 2);
        EXPECT_NEAR(nearest.distance, brute(p), 2e-3f) << p.x;
        EXPECT_TRUE(Near(nearest.position, spline.EvaluatePosition(nearest.t), 1e-5f));
    }
}

TEST(SplineTest, TangentsFollowTheCurveAndKnotsAreMet) {
    Spline spline = Spline::CatmullRom({{0, 0, 0}, {4, 1, 3}, {8, -1, 0}, {12, 2, 5}});
    for (float t : {0.05f, 0.3f, 0.5f, 0.77f, 0.95f}) {
        Vector3 numeric = (spline.EvaluatePosition(t + 1e-3f) - spline.EvaluatePosition(t - 1e-3f)) / 2e-3f;
        EXPECT_TRUE(Near(spline.EvaluateTangent(t), numeric, 0.02f * numeric.Magnitude())) << t;
    }
    for (const BezierKnot& knot : spline.knots())
        EXPECT_NEAR(spline.Nearest(knot.position, 256, 2).distance, 0.0f, 1e-3f);
    EXPECT_TRUE(Near(spline.EvaluatePosition(0), {0, 0, 0}));
    EXPECT_TRUE(Near(spline.EvaluatePosition(1), {12, 2, 5}));
    EXPECT_TRUE(Near(spline.EvaluatePosition(-0.5f), {0, 0, 0})); // clamped when open
    // The open ends head straight for their neighbours.
    EXPECT_TRUE(Near(spline.EvaluateTangent(0).Normalized(), Vector3(4, 1, 3).Normalized(), 1e-4f));
}

TEST(SplineTest, TheParameterIsSharedByLengthNotByKnotCount) {
    Spline spline = Spline::Linear({{0, 0, 0}, {0, 0, 1}, {0, 0, 10}});
    EXPECT_TRUE(Near(spline.EvaluatePosition(0.5f), {0, 0, 5}));
    EXPECT_TRUE(Near(spline.EvaluatePosition(0.05f), {0, 0, 0.5f}));
    // The derivative is about the whole length in both segments.
    EXPECT_NEAR(spline.EvaluateTangent(0.05f).z, 10.0f, 1e-3f);
    EXPECT_NEAR(spline.EvaluateTangent(0.6f).z, 10.0f, 1e-3f);
}

TEST(SplineTest, AClosedSplineHasNoEnds) {
    std::vector<Vector3> square{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    Spline closed = Spline::Linear(square, true);
    Spline open = Spline::Linear(square, false);
    EXPECT_EQ(closed.curveCount(), 4);
    EXPECT_EQ(open.curveCount(), 3);
    EXPECT_NEAR(closed.length(), 40.0f, 1e-3f);

    // Beside the closing side: a closed spline finds its foot there; an open one only its ends.
    SplineNearest onClosed = closed.Nearest({-1, 0, 5}, 1024, 2);
    EXPECT_TRUE(Near(onClosed.position, {0, 0, 5}, 1e-3f));
    EXPECT_NEAR(onClosed.t, 0.875f, 1e-3f);
    EXPECT_TRUE(Near(closed.EvaluateTangent(onClosed.t).Normalized(), Vector3::back, 1e-3f));
    SplineNearest onOpen = open.Nearest({-1, 0, 5}, 1024, 2);
    EXPECT_NEAR(onOpen.distance, std::sqrt(26.0f), 1e-3f);
    EXPECT_TRUE(onOpen.t < 1e-3f || onOpen.t > 1 - 1e-3f);

    // Near the start point from the closing side: the search crosses t = 0.
    SplineNearest nearJoin = closed.Nearest({-1, 0, 0.2f}, 64, 2);
    EXPECT_TRUE(Near(nearJoin.position, {0, 0, 0.2f}, 1e-3f));
    EXPECT_NEAR(nearJoin.t, 1 - 0.2f / 40.0f, 1e-4f);

    // A smooth closed curve wraps its parameter and keeps its tangent across the join.
    Spline ring = Spline::CatmullRom(square, true);
    for (float t : {0.0f, 0.3f, 0.62f})
        EXPECT_TRUE(Near(ring.EvaluatePosition(t), ring.EvaluatePosition(t + 1), 1e-4f)) << t;
    EXPECT_TRUE(Near(ring.EvaluatePosition(-0.25f), ring.EvaluatePosition(0.75f), 1e-4f));
    Vector3 before = ring.EvaluateTangent(1 - 1e-4f).Normalized();
    Vector3 after = ring.EvaluateTangent(1e-4f).Normalized();
    EXPECT_TRUE(Near(before, after, 1e-2f));
}

TEST(SplineTest, DegenerateSplinesAnswerWithoutFailing) {
    Spline empty;
    EXPECT_EQ(empty.EvaluatePosition(0.5f), Vector3::zero);
    EXPECT_EQ(empty.EvaluateTangent(0.5f), Vector3::zero);
    EXPECT_NEAR(empty.Nearest({3, 4, 0}).distance, 5.0f, 1e-5f);

    Spline single = Spline::CatmullRom({{1, 2, 3}});
    EXPECT_EQ(single.EvaluatePosition(0.7f), Vector3(1, 2, 3));
    EXPECT_EQ(single.Nearest({1, 2, 5}).position, Vector3(1, 2, 3));

    // Every knot at one place: zero length, still a point and a zero tangent.
    Spline point = Spline::CatmullRom({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, true);
    EXPECT_EQ(point.EvaluatePosition(0.4f), Vector3(1, 1, 1));
    EXPECT_EQ(point.EvaluateTangent(0.4f), Vector3::zero);
    EXPECT_NEAR(point.Nearest({1, 1, 3}, 8, 2).distance, 2.0f, 1e-5f);

    Spline edited = Spline::Linear({{0, 0, 0}, {0, 0, 4}});
    edited.AddKnot(BezierKnot({4, 0, 4}));
    edited.SetKnot(0, BezierKnot({0, 0, 2}));
    edited.RemoveKnot(9);
    EXPECT_NEAR(edited.length(), 6.0f, 1e-4f);
    EXPECT_EQ(edited.EvaluatePosition(1), Vector3(4, 0, 4));
}

TEST(SplineTest, AContainerAnswersInWorldSpaceAndSearchesInItsOwnSpace) {
    testing::TestWorld world;
    GameObject& rail = world.Create("Rail");
    rail.transform().SetPosition({5, 2, 0});
    rail.transform().SetRotation(Quaternion::Euler(0, 90, 0)); // local +Z is world +X
    auto& container = rail.AddComponent<SplineContainer>();
    container.SetSpline(Spline::Linear({{0, 0, 0}, {0, 0, 10}}));

    SplineNearest nearest = container.Nearest({9, 5, 1}, 1024, 2);
    EXPECT_TRUE(Near(nearest.position, {9, 2, 0}, 1e-3f));
    EXPECT_NEAR(nearest.t, 0.4f, 1e-3f);
    EXPECT_NEAR(nearest.distance, std::sqrt(10.0f), 1e-3f);
    EXPECT_TRUE(Near(container.EvaluatePosition(1), {15, 2, 0}));
    EXPECT_TRUE(Near(container.EvaluateTangent(0.5f).Normalized(), Vector3::right, 1e-4f));

    // A stretched container: distances are measured in the container's units, then reported in
    // world units.
    rail.transform().SetRotation(Quaternion::identity);
    rail.transform().SetLocalScale({1, 1, 2});
    nearest = container.Nearest({5, 2, 8}, 1024, 2);
    EXPECT_TRUE(Near(nearest.position, {5, 2, 8}, 1e-3f));
    EXPECT_NEAR(nearest.t, 0.4f, 1e-3f);
}

} // namespace
} // namespace engine
