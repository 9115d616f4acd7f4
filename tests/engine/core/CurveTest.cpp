#include "engine/core/AnimationCurve.h"
#include "engine/core/Gradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Slope of the curve just right of `time` and just left of it, by finite differences.
float SlopeAfter(const AnimationCurve& curve, float time) {
    const float h = 1e-4f;
    return (curve.Evaluate(time + h) - curve.Evaluate(time)) / h;
}
float SlopeBefore(const AnimationCurve& curve, float time) {
    const float h = 1e-4f;
    return (curve.Evaluate(time) - curve.Evaluate(time - h)) / h;
}

TEST(AnimationCurveTest, SegmentsLeaveAndReachKeysAlongTheirTangents) {
    struct Case {
        Keyframe a, b;
    } cases[] = {
        {{0, 0, 0, 1}, {1, 1, 1, 0}},        // straight
        {{0, 0, 0, 0}, {1, 1, 0, 0}},        // flat ends
        {{0, 0, 0, 4}, {1, 0, -3, 0}},       // a hump
        {{2, 5, 0, -2}, {6, 1, 0.5f, 0}},    // a wide segment: tangents are per second, not per segment
        {{-1, 3, 0, 10}, {-0.5f, 3, 10, 0}}, // steep both ends
    };
    for (const Case& c : cases) {
        AnimationCurve curve{c.a, c.b};
        EXPECT_NEAR(curve.Evaluate(c.a.time), c.a.value, 1e-5f);
        EXPECT_NEAR(curve.Evaluate(c.b.time), c.b.value, 1e-5f);
        EXPECT_NEAR(SlopeAfter(curve, c.a.time), c.a.outTangent,
                    0.02f * std::max(1.0f, std::fabs(c.a.outTangent)))
            << c.a.time;
        EXPECT_NEAR(SlopeBefore(curve, c.b.time), c.b.inTangent,
                    0.02f * std::max(1.0f, std::fabs(c.b.inTangent)))
            << c.b.time;
    }
}

TEST(AnimationCurveTest, ValuesBetweenKeysAreTheHermiteSegment) {
    // Flat tangents: the smooth step 3s^2 - 2s^3.
    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 2, 10);
    EXPECT_NEAR(ease.Evaluate(0.5f), 10 * (3 * 0.0625f - 2 * 0.015625f), 1e-4f);
    EXPECT_NEAR(ease.Evaluate(1.0f), 5.0f, 1e-5f);
    // Linear tangents give a straight line however many keys.
    AnimationCurve line = AnimationCurve::Linear(0, 1, 4, 9);
    for (float t : {0.3f, 1.0f, 2.7f, 3.9f})
        EXPECT_NEAR(line.Evaluate(t), 1 + 2 * t, 1e-4f) << t;
    // The out tangent of the left key and the in tangent of the right key, not the other ones.
    AnimationCurve hump{Keyframe(0, 0, 99, 2), Keyframe(1, 0, -2, 99)};
    EXPECT_NEAR(hump.Evaluate(0.5f), 0.125f * 2 + (-0.125f) * -2, 1e-5f);
}

TEST(AnimationCurveTest, HoldsTheEndValuesOutsideItsKeys) {
    // A turn-rate multiplier authored over 0..180 degrees, read at unwrapped differences up to 540.
    AnimationCurve turn{Keyframe(0, 0.2f, 0, 0.01f), Keyframe(90, 1, 0, 0), Keyframe(180, 1.5f, 0.02f, 0.3f)};
    EXPECT_FLOAT_EQ(turn.Evaluate(-10), 0.2f);
    EXPECT_FLOAT_EQ(turn.Evaluate(181), 1.5f);
    EXPECT_FLOAT_EQ(turn.Evaluate(540), 1.5f);
    EXPECT_FLOAT_EQ(turn.Evaluate(kInf), 1.5f);
    EXPECT_FLOAT_EQ(turn.Evaluate(-kInf), 0.2f);
    EXPECT_FLOAT_EQ(turn.Evaluate(std::nanf("")), 0.2f);
    EXPECT_FLOAT_EQ(turn.Evaluate(90), 1.0f);

    EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
    AnimationCurve single{Keyframe(5, 7)};
    EXPECT_EQ(single.Evaluate(-100), 7.0f);
    EXPECT_EQ(single.Evaluate(100), 7.0f);
}

TEST(AnimationCurveTest, AnInfiniteTangentMakesAStep) {
    AnimationCurve steps{Keyframe(0, 1, 0, kInf), Keyframe(1, 2, 0, 0), Keyframe(2, 3, kInf, 0)};
    EXPECT_EQ(steps.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(steps.Evaluate(1.0f), 2.0f);
    EXPECT_EQ(steps.Evaluate(1.5f), 2.0f);
    EXPECT_EQ(steps.Evaluate(2.0f), 3.0f);
}

TEST(AnimationCurveTest, KeysStaySortedAndOneTimeHoldsOneKey) {
    AnimationCurve curve{Keyframe(2, 20), Keyframe(0, 0), Keyframe(1, 10), Keyframe(1, 11)};
    ASSERT_EQ(curve.length(), 3);
    EXPECT_EQ(curve[1].value, 11.0f); // the later of two keys at one time wins
    EXPECT_EQ(curve.AddKey(1.5f, 15), 2);
    EXPECT_EQ(curve.AddKey(1.5f, 16), 2);
    EXPECT_EQ(curve.length(), 4);
    EXPECT_EQ(curve.MoveKey(0, Keyframe(3, 30)), 3);
    EXPECT_EQ(curve[0].time, 1.0f);
    curve.RemoveKey(7); // ignored
    EXPECT_EQ(curve.length(), 4);

    curve.SetLinearTangents();
    EXPECT_NEAR(curve.Evaluate(2.5f), 25.0f, 1e-4f);
    curve.SmoothTangents(1); // key at 1.5 takes the slope from its neighbours: (20 - 11) / 1
    EXPECT_FLOAT_EQ(curve[1].inTangent, 9.0f);
    EXPECT_FLOAT_EQ(curve[1].outTangent, 9.0f);
}

TEST(GradientTest, ColourAndAlphaKeysAreMetAtTheirTimesAndBlendedBetween) {
    Gradient g({{Color::red, 0.0f}, {Color::green, 0.5f}, {Color::blue, 1.0f}}, {{1.0f, 0.0f}, {0.0f, 0.8f}});
    struct Case {
        float t;
        Color expected;
    } cases[] = {
        {0.0f, Color(1, 0, 0, 1)},
        {0.25f, Color(0.5f, 0.5f, 0, 1 - 0.25f / 0.8f)},
        {0.5f, Color(0, 1, 0, 1 - 0.5f / 0.8f)},
        {0.8f, Color(0, 0.4f, 0.6f, 0)},
        {1.0f, Color(0, 0, 1, 0)},
        {-3.0f, Color(1, 0, 0, 1)}, // clamped
        {7.0f, Color(0, 0, 1, 0)},
    };
    for (const Case& c : cases) {
        Color got = g.Evaluate(c.t);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5f) << c.t;
        EXPECT_NEAR(got.g, c.expected.g, 1e-5f) << c.t;
        EXPECT_NEAR(got.b, c.expected.b, 1e-5f) << c.t;
        EXPECT_NEAR(got.a, c.expected.a, 1e-5f) << c.t;
    }
}

TEST(GradientTest, EndKeysHoldAndFixedModeSteps) {
    // Keys given out of order and away from the ends.
    Gradient g({{Color::blue, 0.75f}, {Color::red, 0.25f}}, {{0.5f, 0.5f}});
    EXPECT_EQ(g.Evaluate(0.1f), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(g.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 0.5f));
    EXPECT_EQ(g.Evaluate(0.9f), Color(0, 0, 1, 0.5f));

    g.SetMode(GradientMode::Fixed);
    EXPECT_EQ(g.Evaluate(0.25f), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(g.Evaluate(0.26f), Color(0, 0, 1, 0.5f));

    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::white);
    EXPECT_EQ(Gradient::Between(Color::clear, Color::white).Evaluate(0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f));
}

} // namespace
} // namespace engine
