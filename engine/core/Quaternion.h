#pragma once

#include "engine/core/Vector.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace engine {

// A rotation. Angles at this API are degrees. With our axes (+X right, +Y up, +Z forward) the standard
// formula makes a positive angle about +Y turn forward toward right.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static const Quaternion identity;

    // Rotates about Z, then X, then Y (world axes): Euler(x, y, z) = Euler(0, y, 0) * Euler(x, 0, 0) *
    // Euler(0, 0, z).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    // Each angle in [0, 360) such that Euler(eulerAngles()) gives this rotation back. At x = 90 or 270
    // (gimbal lock) z is 0 and y carries the whole turn.
    Vector3 eulerAngles() const;

    // A zero axis gives identity.
    static Quaternion AngleAxis(float angleDegrees, const Vector3& axis);
    // Angle in [0, 360]; identity gives angle 0 and axis +X.
    void ToAngleAxis(float& angleDegrees, Vector3& axis) const;
    // +Z maps to forward and +Y as close to up as possible. A zero forward gives identity; a forward
    // parallel to up still gives a valid rotation (the shortest turn from +Z to forward).
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up);
    // Shortest rotation taking the direction of from to the direction of to.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

    static Quaternion Inverse(const Quaternion& q);
    static float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Degrees, 0..180.
    static float Angle(const Quaternion& a, const Quaternion& b);
    // Spherical interpolation along the shorter arc; t clamped to 0..1.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear interpolation along the shorter arc; t clamped to 0..1.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Turns from toward to by at most maxDegreesDelta, never overshooting.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

    // Unit length; a (nearly) zero quaternion gives identity.
    Quaternion Normalized() const {
        double n = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                             static_cast<double>(z) * z + static_cast<double>(w) * w);
        if (n < 1e-12 || !std::isfinite(n)) return identity;
        return Quaternion(static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n),
                          static_cast<float>(w / n));
    }
    void Normalize() { *this = Normalized(); }

    glm::quat ToGlm() const { return glm::quat(w, x, y, z); }
    static Quaternion FromGlm(const glm::quat& q) { return Quaternion(q.x, q.y, q.z, q.w); }
};

inline const Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// a * b applies b first, then a.
inline Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return Quaternion(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// Rotates v.
inline Vector3 operator*(const Quaternion& q, const Vector3& v) {
    Vector3 u(q.x, q.y, q.z);
    Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}

// Same rotation (q and -q included), within float noise.
inline bool operator==(const Quaternion& a, const Quaternion& b) {
    return std::fabs(Quaternion::Dot(a, b)) > 1.0f - 1e-6f;
}
inline bool operator!=(const Quaternion& a, const Quaternion& b) {
    return !(a == b);
}

} // namespace engine
