/*
 * Turns linear progress into eased progress with closed formulas and no state. Evaluate first
 * settles every t outside the open range 0..1, so the formulas only see values strictly between
 * and both ends come out exact. The polynomial and bounce curves go through small helpers, while
 * the others are written out in the switch. Name reads a table that has to keep the order of the
 * enum.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of equal steepness, each shifted and raised so that neighbours meet at 1. At t =
// 1/2.75 the first gives 1; the second starts there from -0.5/2.75, which gives 0.25 + 0.75 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Needs n of at least 1: for n = 0 the loop does not run and the result is t, not 1.
float Pow(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i)
        r *= t;
    return r;
}

// The polynomial families share one shape: t^n, its mirror, and the two halves joined.
float In(float t, int n) {
    return Pow(t, n);
}
float Out(float t, int n) {
    return 1.0f - Pow(1.0f - t, n);
}
// The factor 2^(n-1) brings the first half to 0.5 at the middle, where the second takes over. For
// n = 3, t = 0.25 gives 4 * 0.015625 = 0.0625 and t = 0.75 gives 1 - 0.125 / 2 = 0.9375.
float InOut(float t, int n) {
    return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1.0f - Pow(-2.0f * t + 2.0f, n) / 2.0f;
}

} // namespace

float Easing::Evaluate(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f; // also NaN
    // Some formulas miss their ends slightly: OutExpo at 1 would give 1 - 2^-10, about 0.999.
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine:
        return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad:
        return In(t, 2);
    case Ease::OutQuad:
        return Out(t, 2);
    case Ease::InOutQuad:
        return InOut(t, 2);
    case Ease::InCubic:
        return In(t, 3);
    case Ease::OutCubic:
        return Out(t, 3);
    case Ease::InOutCubic:
        return InOut(t, 3);
    case Ease::InQuart:
        return In(t, 4);
    case Ease::OutQuart:
        return Out(t, 4);
    case Ease::InOutQuart:
        return InOut(t, 4);
    case Ease::InQuint:
        return In(t, 5);
    case Ease::OutQuint:
        return Out(t, 5);
    case Ease::InOutQuint:
        return InOut(t, 5);
    case Ease::InExpo:
        return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
        return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                        : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc:
        return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
        return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
        return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                        : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) / 2.0f;
    case Ease::InBack:
        // Dips below 0 first: t = 0.5 gives about 0.338 - 0.425 = -0.088.
        return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
        float u = t - 1.0f;
        return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
        if (t < 0.5f) {
            float u = 2.0f * t;
            return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) / 2.0f;
        }
        float u = 2.0f * t - 2.0f;
        return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) / 2.0f;
    }
    case Ease::InElastic: {
        constexpr float c = 2.0f * kPi / 3.0f;
        // Towards t = 1 the sine's argument nears -0.75 * c = -pi/2, so the sine nears -1 and the
        // leading minus turns the result into 1.
        return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * c);
    }
    case Ease::OutElastic: {
        constexpr float c = 2.0f * kPi / 3.0f;
        return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * c) + 1.0f;
    }
    case Ease::InOutElastic: {
        constexpr float c = 2.0f * kPi / 4.5f;
        // Shared by both halves. At t = 0.5 the argument is -1.125 * c = -pi/2, so s is -1 and
        // either branch gives 0.5.
        float s = std::sin((20.0f * t - 11.125f) * c);
        return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) * s) / 2.0f
                        : std::pow(2.0f, -20.0f * t + 10.0f) * s / 2.0f + 1.0f;
    }
    case Ease::InBounce:
        return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                        : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // Reached only by a value outside the enum, which then eases linearly.
    return t;
}

std::string_view Easing::Name(Ease ease) {
    // Indexed by enum value. A forgotten entry at the end would still compile and leave an empty
    // name.
    static constexpr std::string_view names[Count] = {
        "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
        "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
        "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
        "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
        "InBounce",  "OutBounce",  "InOutBounce",
    };
    auto index = static_cast<int>(ease);
    return index >= 0 && index < Count ? names[index] : std::string_view("Unknown");
}

} // namespace engine
