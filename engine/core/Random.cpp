/*
 * Maps raw 32-bit draws to integers, floats, points and rotations. The geometric methods draw
 * coordinates with Signed until they fall in the unit ball or circle, so the number of draws they
 * consume varies.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {

RandomSource& Random::Source() {
    static RandomSource source;
    return source;
}

int RandomSource::Range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    // Widening first keeps the difference from overflowing, even from INT_MIN to INT_MAX.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hiExclusive) - lo);
    // Reject the top sliver of the 32-bit range that would favour small results.
    uint64_t limit = (uint64_t{1} << 32) - (uint64_t{1} << 32) % span;
    // limit is a multiple of span, so each remainder is equally likely. For span 10 it is
    // 4294967290, and the six raw values from there up are redrawn.
    uint64_t raw;
    do {
        raw = NextUInt();
    } while (raw >= limit);
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(raw % span));
}

float RandomSource::Range(float lo, float hi) {
    uint32_t raw = NextUInt();
    if (raw == UINT32_MAX) return hi;
    double t = raw / 4294967295.0;
    float value = static_cast<float>(lo + (static_cast<double>(hi) - lo) * t);
    // Guard against rounding past an end.
    float min = lo < hi ? lo : hi;
    float max = lo < hi ? hi : lo;
    return value < min ? min : (value > max ? max : value);
}

float RandomSource::Value() {
    // The top 24 bits fit a float exactly, so the largest result is 1 - 2^-24 and never rounds up
    // to 1.
    return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777216.0f);
}

float RandomSource::Signed() {
    // Raw 0 maps to -1 and the largest raw value to 1.
    return static_cast<float>(static_cast<double>(NextUInt()) / 2147483647.5 - 1.0);
}

Vector3 RandomSource::InsideUnitSphere() {
    for (;;) {
        Vector3 v(Signed(), Signed(), Signed());
        if (v.SqrMagnitude() <= 1.0f) return v;
    }
}

Vector2 RandomSource::InsideUnitCircle() {
    for (;;) {
        Vector2 v(Signed(), Signed());
        if (v.SqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 RandomSource::OnUnitSphere() {
    for (;;) {
        Vector3 v(Signed(), Signed(), Signed());
        float sqr = v.SqrMagnitude();
        // Very short vectors are redrawn because dividing by a tiny length would magnify rounding
        // error.
        if (sqr <= 1.0f && sqr > 1e-4f) return v / std::sqrt(sqr);
    }
}

Quaternion RandomSource::Rotation() {
    for (;;) {
        float x = Signed(), y = Signed(), z = Signed(), w = Signed();
        float sqr = x * x + y * y + z * z + w * w;
        // Points outside the four-dimensional ball are dropped, since normalising them would
        // favour the cube's corners.
        if (sqr <= 1.0f && sqr > 1e-4f) {
            float k = 1.0f / std::sqrt(sqr);
            return Quaternion(x * k, y * k, z * k, w * k);
        }
    }
}

} // namespace engine
