#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace engine {
namespace {

TEST(RandomTest, SeedGivesTheSameStreamEverywhere) {
    // mt19937's raw output is fixed by the C++ standard; the mappings to ranges are ours. These values
    // must never change, or recorded replays and seeded levels would come out different.
    RandomSource standard;
    EXPECT_EQ(standard.NextUInt(), 3499211612u);

    RandomSource ints(42);
    std::vector<int> drawn;
    for (int i = 0; i < 8; ++i)
        drawn.push_back(ints.Range(0, 100));
    EXPECT_EQ(drawn, (std::vector<int>{42, 67, 76, 14, 26, 35, 20, 24}));

    RandomSource floats(42);
    const float expectedFloats[] = {-1.25459886f, 2.96542978f, 4.50714302f, -3.16565204f};
    for (float expected : expectedFloats)
        EXPECT_FLOAT_EQ(floats.Range(-5.0f, 5.0f), expected);

    RandomSource values(42);
    const float expectedValues[] = {0.374540091f, 0.796542943f, 0.95071429f, 0.183434784f};
    for (float expected : expectedValues)
        EXPECT_FLOAT_EQ(values.Value(), expected);
}

TEST(RandomTest, GlobalStreamMatchesASourceWithTheSameSeed) {
    Random::InitState(1234);
    RandomSource own(1234);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(Random::Range(-10, 10), own.Range(-10, 10));
        EXPECT_EQ(Random::Value(), own.Value());
        EXPECT_EQ(Random::OnUnitSphere(), own.OnUnitSphere());
        EXPECT_EQ(Random::Rotation(), own.Rotation());
    }
    // A saved state replays the same values.
    RandomSource saved = Random::State();
    float first = Random::Value();
    Random::SetState(saved);
    EXPECT_EQ(Random::Value(), first);
}

TEST(RandomTest, IntRangeExcludesTheUpperEnd) {
    RandomSource r(3);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(r.Range(0, 2));
    EXPECT_EQ(seen, (std::set<int>{0, 1}));

    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 3), 5);
    EXPECT_EQ(r.Range(-3, -2), -3);
    for (int i = 0; i < 1000; ++i) {
        int v = r.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
    }

    // Uniform: each of 10 buckets gets its share within 3% over 100000 draws.
    int buckets[10] = {};
    for (int i = 0; i < 100000; ++i)
        ++buckets[r.Range(0, 10)];
    for (int count : buckets)
        EXPECT_NEAR(count, 10000, 300);
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
    RandomSource r(11);
    // Floats here are 2 apart, so the only results are the two ends themselves.
    const float lo = 16777216.0f, hi = 16777218.0f;
    std::set<float> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(r.Range(lo, hi));
    EXPECT_EQ(seen, (std::set<float>{lo, hi}));

    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 1000; ++i) {
        float v = r.Range(3.0f, 1.0f); // either order
        EXPECT_GE(v, 1.0f);
        EXPECT_LE(v, 3.0f);
        float u = r.Value();
        EXPECT_GE(u, 0.0f);
        EXPECT_LT(u, 1.0f);
    }
}

TEST(RandomTest, GeometricValuesStayOnTheirShapes) {
    RandomSource r(5);
    Vector3 meanOnSphere;
    for (int i = 0; i < 5000; ++i) {
        EXPECT_LE(r.InsideUnitSphere().SqrMagnitude(), 1.0f);
        EXPECT_LE(r.InsideUnitCircle().SqrMagnitude(), 1.0f);
        Vector3 on = r.OnUnitSphere();
        EXPECT_NEAR(on.Magnitude(), 1.0f, 1e-5f);
        meanOnSphere += on;
        Quaternion q = r.Rotation();
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    // No direction is favoured.
    EXPECT_LT((meanOnSphere / 5000.0f).Magnitude(), 0.05f);
}

} // namespace
} // namespace engine
