/*
 * Checks the easing functions as pure maps from progress to eased value. One test walks every ease
 * by its index and checks the end points and the clamping, one checks the symmetry within each
 * family of in, out and in-out curves, and one compares chosen points with values worked out by
 * hand. The walk by index needs enum values that run from 0 up to Easing::Count without gaps,
 * while the family table has to be extended by hand when a family is added.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace engine;

namespace {

// Only indices from 0 to Easing::Count - 1 name an ease.
Ease At(int index) {
    return static_cast<Ease>(index);
}

// The table below fills these by position, so their order must match its rows; a swapped row would
// fail the mirror test.
struct Family {
    Ease in, out, inOut;
};
constexpr Family kFamilies[] = {
    {Ease::InSine, Ease::OutSine, Ease::InOutSine},
    {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
    {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
    {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
    {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
    {Ease::InBack, Ease::OutBack, Ease::InOutBack},
    {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
    {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
};

} // namespace

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < Easing::Count; ++i) {
        Ease ease = At(i);
        SCOPED_TRACE(std::string(Easing::Name(ease)));
        // The end points are compared exactly: a tween that ends has to land on its target, not
        // merely close to it.
        EXPECT_EQ(Easing::Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(ease, 1.0f), 1.0f);
        // The formulas themselves run into the end points (no jump at either end; the
        // exponential ones start within 2^-10 of zero by their nature).
        EXPECT_NEAR(Easing::Evaluate(ease, 1e-6f), 0.0f, 2e-3f);
        EXPECT_NEAR(Easing::Evaluate(ease, 1.0f - 1e-6f), 1.0f, 2e-3f);
        // Progress outside 0..1 is clamped.
        EXPECT_EQ(Easing::Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(ease, 1.5f), 1.0f);
        // NaN fails every ordered comparison and can slip through a plain clamp, so it is checked
        // separately; it must count as no progress.
        EXPECT_EQ(Easing::Evaluate(ease, std::nanf("")), 0.0f);
    }
}

TEST(EaseTest, InIsOutMirroredAndInOutIsSymmetric) {
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(std::string(Easing::Name(family.in)));
        EXPECT_NEAR(Easing::Evaluate(family.inOut, 0.5f), 0.5f, 1e-5f);
        // Steps 1 to 19 give t from 0.05 to 0.95; the ends are covered by the test above.
        for (int step = 1; step < 20; ++step) {
            float t = step / 20.0f;
            // For the quadratic pair at t = 0.25, in gives 0.0625 and out at 0.75 gives 0.9375,
            // which add up to 1.
            EXPECT_NEAR(Easing::Evaluate(family.in, t), 1.0f - Easing::Evaluate(family.out, 1.0f - t), 1e-5f)
                << "t = " << t;
            EXPECT_NEAR(Easing::Evaluate(family.inOut, t), 1.0f - Easing::Evaluate(family.inOut, 1.0f - t),
                        1e-5f)
                << "t = " << t;
        }
    }
}

TEST(EaseTest, KnownValues) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // Some of the sums: OutQuad is 1 - 0.5^2 = 0.75, InOutQuad 2 * 0.25^2 = 0.125, OutExpo 1 -
    // 2^(-10 * 0.1) = 0.5 and OutCirc sqrt(1 - 0.5^2).
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::OutExpo, 0.1f, 0.5f},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f}, // the first landing
        {Ease::OutBounce, 2.0f / 2.75f, 1.0f}, // the second
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5f)
            << Easing::Name(c.ease) << " at " << c.t;
    }
    // Back and elastic leave 0..1 on the way.
    EXPECT_LT(Easing::Evaluate(Ease::InBack, 0.3f), 0.0f);
    // By the mirror rule this is 1 minus InBack at 0.3, so a dip below 0 there is an overshoot
    // above 1 here.
    EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_GT(Easing::Evaluate(Ease::OutElastic, 0.1f), 1.0f);
}
