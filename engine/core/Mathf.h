#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

// Fraction to integer, the one way the game does it: truncates toward zero and saturates
// instead of invoking undefined behaviour. NaN gives 0, +inf or anything too large gives
// INT_MAX, -inf or anything too small gives INT_MIN.
constexpr int TruncToInt(double value) {
    if (value != value) return 0;
    if (value >= 2147483648.0) return INT_MAX;
    if (value <= -2147483649.0) return INT_MIN;
    return static_cast<int>(value);
}

constexpr int SaturateToInt(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Scores, currency and damage can be driven past 32 bits by the game; these clamp at the
// int limits instead of wrapping.
constexpr int SatAdd(int a, int b) {
    return SaturateToInt(static_cast<int64_t>(a) + b);
}
constexpr int SatSub(int a, int b) {
    return SaturateToInt(static_cast<int64_t>(a) - b);
}
constexpr int SatMul(int a, int b) {
    return SaturateToInt(static_cast<int64_t>(a) * b);
}

struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // The smallest positive float (a denormal); Approximately scales its tolerance from it.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    static float Abs(float f) { return std::fabs(f); }
    // Abs(INT_MIN) has no int value; it saturates to INT_MAX.
    static constexpr int Abs(int v) { return v < 0 ? (v == INT_MIN ? INT_MAX : -v) : v; }
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }
    static constexpr float Clamp(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr int Clamp(int value, int min, int max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where `value` sits between a and b, clamped to 0..1; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }

    // Wraps t into [0, length).
    static float Repeat(float t, float length) {
        float r = std::fmod(t, length);
        if (r < 0) r += length;
        // r + length can round up to length itself.
        if (r >= length) r = 0;
        return r + 0.0f; // no negative zero
    }
    // Bounces t between 0 and length.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }
    // Shortest signed difference from `current` to `target` in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        float d = std::fmod(target - current, 360.0f);
        if (d > 180.0f)
            d -= 360.0f;
        else if (d <= -180.0f)
            d += 360.0f;
        return d + 0.0f;
    }
    // Lerp that takes the short way round the circle.
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

    // Moves current toward target by at most maxDelta (a negative maxDelta moves away).
    static float MoveTowards(float current, float target, float maxDelta) {
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    // MoveTowards on angles, wrapping at 360; once within maxDelta it returns `target` as given.
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        float delta = DeltaAngle(current, target);
        if (-maxDelta < delta && delta < maxDelta) return target;
        return MoveTowards(current, current + delta, maxDelta);
    }

    // Hermite ease between from and to (t clamped).
    static constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }

    // A critically damped spring toward target that never overshoots; `velocity` carries the
    // spring's state between calls. A non-positive deltaTime leaves everything unchanged.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                                 float maxSpeed, float deltaTime) {
        target = current + DeltaAngle(current, target);
        return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
    }

    // True when a and b differ by less than a relative tolerance (1e-6 of the larger) or a
    // tiny absolute one near zero.
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }
    // 1 for zero and positive values, -1 for negative ones.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float f) { return std::exp(f); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float base) { return std::log(f) / std::log(base); }
    static float Log10(float f) { return std::log10(f); }
    static float Sin(float radians) { return std::sin(radians); }
    static float Cos(float radians) { return std::cos(radians); }
    static float Tan(float radians) { return std::tan(radians); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    // Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4), whatever the FPU rounding mode.
    static float Round(float f) { return static_cast<float>(RoundHalfEven(f)); }
    static int FloorToInt(float f) { return engine::TruncToInt(std::floor(static_cast<double>(f))); }
    static int CeilToInt(float f) { return engine::TruncToInt(std::ceil(static_cast<double>(f))); }
    static int RoundToInt(float f) { return engine::TruncToInt(RoundHalfEven(f)); }
    static bool IsFinite(float f) { return std::isfinite(f); }

    static constexpr int TruncToInt(double value) { return engine::TruncToInt(value); }
    static constexpr int SaturateToInt(int64_t value) { return engine::SaturateToInt(value); }
    static constexpr int SatAdd(int a, int b) { return engine::SatAdd(a, b); }
    static constexpr int SatSub(int a, int b) { return engine::SatSub(a, b); }
    static constexpr int SatMul(int a, int b) { return engine::SatMul(a, b); }

private:
    static double RoundHalfEven(double v) {
        if (!std::isfinite(v)) return v;
        double lower = std::floor(v);
        double diff = v - lower; // exact for every float input
        if (diff > 0.5) return lower + 1.0;
        if (diff < 0.5) return lower;
        return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    }
};

inline float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                               float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never pass the target: land on it and stop.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

} // namespace engine
