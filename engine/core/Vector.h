/*
 * Supplies the float vectors with two, three and four components and the integer grid vectors used
 * for positions, directions and colours of maths alike. They are plain values: most operations
 * return a new vector, while Normalize, the compound operators and the velocity argument of
 * SmoothDamp change in place. Float comparison allows a small tolerance, integer comparison is
 * exact. Some work is shared between the types: the flat SmoothDamp runs through the
 * three-component one, and the integer plus and minus run through their compound forms.
 */
#pragma once

#include "engine/core/Mathf.h"

#include <cmath>
#include <stdexcept>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

// World space: +X right, +Y up, +Z forward (left-handed). Angles are in degrees.

struct Vector3;

// Vector2 and Vector3 convert into each other implicitly, so passing a Vector3 where a Vector2 is
// expected compiles and silently loses z.
struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}
    // Drops z.
    constexpr Vector2(const Vector3& v);

    // Declared here and defined below the struct, because a type is incomplete inside its own body
    // and cannot hold constants of itself there.
    static const Vector2 zero, one, up, down, left, right;

    float operator[](int i) const {
        switch (i) {
        case 0:
            return x;
        case 1:
            return y;
        }
        // Any index but 0 and 1, negative ones included, ends here instead of reading past the
        // struct.
        throw std::out_of_range("Vector2 index out of range");
    }
    // Returns a reference so that v[0] = 3 writes through to x; the const form above hands out a
    // copy.
    float& operator[](int i) {
        switch (i) {
        case 0:
            return x;
        case 1:
            return y;
        }
        throw std::out_of_range("Vector2 index out of range");
    }

    // Avoids the square root, so it is the cheaper choice for comparing lengths, provided the
    // limit is squared too: (3, 4) gives 25, to be held against 5 * 5.
    float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // A vector shorter than 1e-5 normalises to zero.
    Vector2 Normalized() const {
        float m = Magnitude();
        // The cutoff avoids dividing by a length near zero. (3, 4) becomes (0.6, 0.8); a caller
        // that needs a direction must be ready for the zero vector.
        return m > 1e-5f ? Vector2(x / m, y / m) : Vector2();
    }
    void Normalize() { *this = Normalized(); }

    static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b) {
        return Vector2(a.x - b.x, a.y - b.y).Magnitude();
    }
    // A t outside 0..1 runs past the ends: between 2 and 6, t = 0.25 gives 3 and t = 1.5 gives 8.
    // Lerp clamps t first and stays between them.
    static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
        Vector2 d(target.x - current.x, target.y - current.y);
        float dist = d.Magnitude();
        // When the rest of the way fits in this step, the target itself is returned, so repeated
        // calls arrive exactly and do not overshoot. The zero test matters for a negative
        // maxDistanceDelta, which moves away from the target and would otherwise divide by zero.
        if (dist <= maxDistanceDelta || dist == 0.0f) return target;
        float k = maxDistanceDelta / dist;
        return Vector2(current.x + d.x * k, current.y + d.y * k);
    }
    // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
    static float Angle(const Vector2& from, const Vector2& to) {
        float cross = from.x * to.y - from.y * to.x;
        float dot = Dot(from, to);
        if (cross == 0.0f && dot == 0.0f) return 0.0f;
        // Cross and dot both grow with the two lengths, so their ratio needs no normalised input:
        // (1, 0) to (0, 2) has cross 2 and dot 0, which is 90 degrees. Unlike an arc cosine, atan2
        // stays precise near 0 and 180.
        return std::fabs(std::atan2(cross, dot)) * Mathf::Rad2Deg;
    }
    // Signed angle in degrees, counter-clockwise positive, in [-180, 180].
    static float SignedAngle(const Vector2& from, const Vector2& to) {
        // The sign of the cross product gives the side: from up (0, 1) to right (1, 0) it is 0 * 0
        // - 1 * 1 = -1, so the result is -90.
        float cross = from.x * to.y - from.y * to.x;
        float dot = Dot(from, to);
        if (cross == 0.0f && dot == 0.0f) return 0.0f;
        return std::atan2(cross, dot) * Mathf::Rad2Deg;
    }
    // Rotated 90 degrees counter-clockwise.
    static Vector2 Perpendicular(const Vector2& v) { return Vector2(-v.y, v.x); }
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
        float sqr = v.SqrMagnitude();
        // Compares squares, so vectors within the limit pay for no square root. With maxLength 5,
        // (6, 8) gets the factor 5 / 10 and becomes (3, 4).
        if (sqr <= maxLength * maxLength) return v;
        float k = maxLength / std::sqrt(sqr);
        return Vector2(v.x * k, v.y * k);
    }
    static Vector2 Scale(const Vector2& a, const Vector2& b) { return Vector2(a.x * b.x, a.y * b.y); }
    static Vector2 Min(const Vector2& a, const Vector2& b) {
        return Vector2(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y));
    }
    static Vector2 Max(const Vector2& a, const Vector2& b) {
        return Vector2(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y));
    }
    // The normal must have length 1, since its length enters twice. (1, -1) against (0, 1) has dot
    // -1, so k is 2 and the result is (1, 1).
    static Vector2 Reflect(const Vector2& direction, const Vector2& normal) {
        float k = -2.0f * Dot(normal, direction);
        return Vector2(direction.x + k * normal.x, direction.y + k * normal.y);
    }
    // The velocity is both input and output: the caller keeps it between calls and passes it back
    // unchanged. The definition follows Vector3, whose version it uses.
    static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity,
                              float smoothTime, float maxSpeed, float deltaTime);

    glm::vec2 ToGlm() const { return glm::vec2(x, y); }
    static Vector2 FromGlm(const glm::vec2& v) { return Vector2(v.x, v.y); }

    constexpr Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float k) {
        x *= k;
        y *= k;
        return *this;
    }
    // Division by zero does not throw; with ordinary floats it yields infinities or NaN.
    Vector2& operator/=(float k) {
        x /= k;
        y /= k;
        return *this;
    }
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) {
    return Vector2(a.x + b.x, a.y + b.y);
}
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) {
    return Vector2(a.x - b.x, a.y - b.y);
}
constexpr Vector2 operator*(const Vector2& v, float k) {
    return Vector2(v.x * k, v.y * k);
}
constexpr Vector2 operator*(float k, const Vector2& v) {
    return Vector2(v.x * k, v.y * k);
}
constexpr Vector2 operator/(const Vector2& v, float k) {
    return Vector2(v.x / k, v.y / k);
}
// Equal when closer than 1e-5.
inline bool operator==(const Vector2& a, const Vector2& b) {
    // Compares the squared distance with 1e-5 squared. Such equality does not chain: values 0.8e-5
    // apart can be equal pairwise while the ends of a row of three are not. It is therefore unfit
    // as a key for hashing.
    return (a - b).SqrMagnitude() < 1e-10f;
}
inline bool operator!=(const Vector2& a, const Vector2& b) {
    // Defined as the negation, so a vector holding NaN is unequal even to itself.
    return !(a == b);
}

// Inline lets each source file that includes the header share one definition. The constexpr
// constructors make these constant-initialised, so other static initialisers can use them whatever
// the order.
inline const Vector2 Vector2::zero{0.0f, 0.0f};
inline const Vector2 Vector2::one{1.0f, 1.0f};
inline const Vector2 Vector2::up{0.0f, 1.0f};
inline const Vector2 Vector2::down{0.0f, -1.0f};
inline const Vector2 Vector2::left{-1.0f, 0.0f};
inline const Vector2 Vector2::right{1.0f, 0.0f};

// Doubles as point, direction and scale; nothing in the type tells them apart, so the caller picks
// the matching Transform conversion.
struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}
    constexpr Vector3(float x, float y) : x(x), y(y), z(0) {}
    // Adds z = 0.
    constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0) {}

    static const Vector3 zero, one, up, down, left, right, forward, back;

    float operator[](int i) const {
        switch (i) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        }
        throw std::out_of_range("Vector3 index out of range");
    }
    float& operator[](int i) {
        switch (i) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        }
        throw std::out_of_range("Vector3 index out of range");
    }

    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // A vector shorter than 1e-5 normalises to zero.
    Vector3 Normalized() const {
        float m = Magnitude();
        // The cutoff leaves (0, 0, 0) for tiny vectors instead of an amplified rounding error;
        // dividing by the result or using it as a reflection normal needs that case in mind.
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Vector3();
    }
    void Normalize() { *this = Normalized(); }

    // For unit vectors this is the cosine of the angle between them: positive when they point the
    // same way, 0 when perpendicular, negative when opposed.
    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The ordinary formula; in our left-handed space Cross(up, forward) = right.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        // The order matters, as swapping a and b flips the result. Its length is |a| |b| times the
        // sine of the angle, so parallel vectors give zero.
        return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    static float Distance(const Vector3& a, const Vector3& b) {
        return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).Magnitude();
    }
    // Moves along the straight line without keeping the length: halfway between two perpendicular
    // unit vectors the result is about 0.71 long. SlerpUnclamped is the one that interpolates
    // length.
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Turns the direction of a toward b while the length goes from |a| to |b| (t clamped to 0..1).
    // Opposite vectors turn about some perpendicular axis; a zero vector falls back to Lerp.
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t);
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
        Vector3 d(target.x - current.x, target.y - current.y, target.z - current.z);
        float dist = d.Magnitude();
        // Same rule as in the flat version: the last step returns the target exactly. From the
        // origin to (10, 0, 0) with a step of 3, k is 0.3 and the result (3, 0, 0).
        if (dist <= maxDistanceDelta || dist == 0.0f) return target;
        float k = maxDistanceDelta / dist;
        return Vector3(current.x + d.x * k, current.y + d.y * k, current.z + d.z * k);
    }
    // Projection onto the line along normal; zero when normal is (nearly) zero.
    static Vector3 Project(const Vector3& v, const Vector3& normal) {
        float sqr = normal.SqrMagnitude();
        if (sqr < 1e-15f) return Vector3();
        // Dividing by the squared length lets the normal have any length: (3, 4, 0) onto (0, 2, 0)
        // gives 8 / 4 = 2 and so (0, 4, 0).
        float k = Dot(v, normal) / sqr;
        return Vector3(normal.x * k, normal.y * k, normal.z * k);
    }
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
        // Removes the part along the normal and keeps the rest. With a nearly zero normal, Project
        // returns zero and v comes back unchanged.
        Vector3 p = Project(v, planeNormal);
        return Vector3(v.x - p.x, v.y - p.y, v.z - p.z);
    }
    // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
    static float Angle(const Vector3& from, const Vector3& to) {
        // The length of the cross product stands for the sine and is not negative, which keeps the
        // result within 0..180.
        float c = Cross(from, to).Magnitude();
        float d = Dot(from, to);
        if (c == 0.0f && d == 0.0f) return 0.0f;
        return std::atan2(c, d) * Mathf::Rad2Deg;
    }
    // Angle from -> to, negative when the turn is clockwise looking along axis (the left-hand rule:
    // SignedAngle(forward, right, up) = +90).
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        float angle = Angle(from, to);
        // The axis decides the sign alone. The size is the full angle between the vectors, not the
        // angle seen along the axis, so vectors tilted out of the plane should be projected first.
        // A dot of exactly 0 counts as positive.
        return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        float sqr = v.SqrMagnitude();
        if (sqr <= maxLength * maxLength) return v;
        // Reached when the vector is longer than the limit, so the square root is above zero. The
        // limit should not be negative: squaring hides its sign, and k would then flip the vector.
        float k = maxLength / std::sqrt(sqr);
        return Vector3(v.x * k, v.y * k, v.z * k);
    }
    // Works axis by axis and is not a dot product; Transform::lossyScale uses it to combine
    // scales.
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
        return Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
    }
    static Vector3 Min(const Vector3& a, const Vector3& b) {
        return Vector3(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z));
    }
    static Vector3 Max(const Vector3& a, const Vector3& b) {
        return Vector3(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z));
    }
    static Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
        // Expects a unit normal. The part along the normal is reversed and the part along the
        // surface kept, so the length is unchanged.
        float k = -2.0f * Dot(normal, direction);
        return Vector3(direction.x + k * normal.x, direction.y + k * normal.y, direction.z + k * normal.z);
    }
    // Critically damped spring toward target (see Mathf::SmoothDamp); maxSpeed caps the speed.
    static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                              float smoothTime, float maxSpeed, float deltaTime);

    // Copies the components in order, with no change of axis or handedness.
    glm::vec3 ToGlm() const { return glm::vec3(x, y, z); }
    static Vector3 FromGlm(const glm::vec3& v) { return Vector3(v.x, v.y, v.z); }

    constexpr Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float k) {
        x *= k;
        y *= k;
        z *= k;
        return *this;
    }
    Vector3& operator/=(float k) {
        x /= k;
        y /= k;
        z /= k;
        return *this;
    }
};

// Placed here because it reads v.x and v.y, which needs the full definition of Vector3.
constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

constexpr Vector3 operator+(const Vector3& a, const Vector3& b) {
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
constexpr Vector3 operator*(const Vector3& v, float k) {
    return Vector3(v.x * k, v.y * k, v.z * k);
}
// The mirrored form lets a scalar stand on the left, as in omega * change in SmoothDamp.
constexpr Vector3 operator*(float k, const Vector3& v) {
    return Vector3(v.x * k, v.y * k, v.z * k);
}
constexpr Vector3 operator/(const Vector3& v, float k) {
    return Vector3(v.x / k, v.y / k, v.z / k);
}
// Equal when closer than 1e-5.
inline bool operator==(const Vector3& a, const Vector3& b) {
    // The tolerance is absolute: for coordinates in the thousands neighbouring floats are already
    // further apart than 1e-5, so equality there is in effect exact.
    return (a - b).SqrMagnitude() < 1e-10f;
}
inline bool operator!=(const Vector3& a, const Vector3& b) {
    return !(a == b);
}

inline const Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline const Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline const Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline const Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline const Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline const Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline const Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline const Vector3 Vector3::back{0.0f, 0.0f, -1.0f};

inline Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    float la = a.Magnitude();
    float lb = b.Magnitude();
    // A vector this short has no reliable direction to turn, and dividing by its length below
    // would blow up.
    if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 ua = a / la;
    Vector3 ub = b / lb;
    float dot = Mathf::Clamp(Dot(ua, ub), -1.0f, 1.0f);
    // Length and direction are interpolated separately. From forward with length 1 to right with
    // length 3, t = 0.5 turns 45 degrees and gives length 2: about (1.41, 0, 1.41).
    float length = la + (lb - la) * t;
    Vector3 axis = Cross(ua, ub);
    float sinAngle = axis.Magnitude();
    // A vanishing cross product means parallel or opposite; the sign of the dot tells which. When
    // parallel there is no axis to turn about, and none is needed.
    if (sinAngle < 1e-6f) {
        if (dot > 0.0f) return LerpUnclamped(ua, ub, t).Normalized() * length;
        // Opposite: any perpendicular will do; prefer one in the horizontal plane.
        axis = Cross(ua, Vector3(0, 1, 0));
        // When ua is itself vertical, its cross product with up vanishes, so the X axis serves
        // instead.
        if (axis.SqrMagnitude() < 1e-6f) axis = Cross(ua, Vector3(1, 0, 0));
    }
    // The rotation below needs a unit axis. The sine was taken before this, so normalising does
    // not disturb the angle.
    axis.Normalize();
    // For opposite vectors the sine is about 0 and the dot -1, which gives 180 degrees in radians,
    // so the replacement axis is turned about by the right amount. A t above 1 turns past b.
    float angle = std::atan2(sinAngle, dot) * t;
    // Rotate ua about axis (perpendicular to it) by angle, toward ub.
    Vector3 turned = ua * std::cos(angle) + Cross(axis, ua) * std::sin(angle);
    return turned * length;
}

inline Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                                   float smoothTime, float maxSpeed, float deltaTime) {
    // The floor keeps the division on the next line finite when smoothTime is zero or negative.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // Limits the speed by limiting the distance the spring feels: with maxSpeed 10 and smoothTime
    // 0.5, at most 5 units count. The goal then lies on the way to the target rather than at it.
    Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    Vector3 goal = current - change;
    Vector3 temp = (velocity + omega * change) * deltaTime;
    // Must come after temp, which uses the old velocity. With deltaTime 0, temp is 0 and decay 1,
    // so position and velocity stay as they were.
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = goal + (change + temp) * decay;
    // Never overshoot the original target.
    if (Dot(target - current, output - target) > 0.0f) {
        output = target;
        velocity = Vector3();
    }
    return output;
}

inline Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity,
                                   float smoothTime, float maxSpeed, float deltaTime) {
    // The z components start at 0 and remain 0, so the result matches a flat spring, and the speed
    // cap applies to the length in the plane. The velocity goes through a copy and is written back
    // for the next call.
    Vector3 v(velocity);
    Vector3 r = Vector3::SmoothDamp(Vector3(current), Vector3(target), v, smoothTime, maxSpeed, deltaTime);
    velocity = Vector2(v);
    return Vector2(r);
}

// Treats w as a plain fourth component: it counts in the length, the dot product and the
// comparison.
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    constexpr Vector4(const Vector3& v, float w) : x(v.x), y(v.y), z(v.z), w(w) {}
    // Drops w.
    constexpr explicit operator Vector3() const { return Vector3(x, y, z); }
    // Leaves w out without dividing by it, so a homogeneous point must be divided by its w
    // beforehand. The conversion above is explicit, so w cannot be lost by accident.
    constexpr Vector3 xyz() const { return Vector3(x, y, z); }

    static const Vector4 zero, one;

    float operator[](int i) const {
        switch (i) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        case 3:
            return w;
        }
        throw std::out_of_range("Vector4 index out of range");
    }
    float& operator[](int i) {
        switch (i) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        case 3:
            return w;
        }
        throw std::out_of_range("Vector4 index out of range");
    }

    float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector4 Normalized() const {
        float m = Magnitude();
        // Divides by the four-component length, so the xyz part alone does not generally end up
        // with length 1.
        return m > 1e-5f ? Vector4(x / m, y / m, z / m, w / m) : Vector4();
    }
    void Normalize() { *this = Normalized(); }
    static float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Blends the components independently and does not renormalise.
    static Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return Vector4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                       a.w + (b.w - a.w) * t);
    }
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector4 Scale(const Vector4& a, const Vector4& b) {
        return Vector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w);
    }

    glm::vec4 ToGlm() const { return glm::vec4(x, y, z, w); }
    static Vector4 FromGlm(const glm::vec4& v) { return Vector4(v.x, v.y, v.z, v.w); }

    constexpr Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
    Vector4& operator+=(const Vector4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    Vector4& operator-=(const Vector4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    Vector4& operator*=(float k) {
        x *= k;
        y *= k;
        z *= k;
        w *= k;
        return *this;
    }
    Vector4& operator/=(float k) {
        x /= k;
        y /= k;
        z /= k;
        w /= k;
        return *this;
    }
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
    return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
constexpr Vector4 operator*(const Vector4& v, float k) {
    return Vector4(v.x * k, v.y * k, v.z * k, v.w * k);
}
constexpr Vector4 operator*(float k, const Vector4& v) {
    return Vector4(v.x * k, v.y * k, v.z * k, v.w * k);
}
constexpr Vector4 operator/(const Vector4& v, float k) {
    return Vector4(v.x / k, v.y / k, v.z / k, v.w / k);
}
inline bool operator==(const Vector4& a, const Vector4& b) {
    // The difference in w counts too: two vectors with the same xyz but w of 0 and 1 are not
    // equal.
    return (a - b).SqrMagnitude() < 1e-10f;
}
inline bool operator!=(const Vector4& a, const Vector4& b) {
    return !(a == b);
}

inline const Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline const Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

// Grid coordinates. Arithmetic saturates at the int range instead of overflowing.
struct Vector2Int {
    int x = 0, y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x, int y) : x(x), y(y) {}
    // Converts implicitly, so grid vectors work wherever float ones are expected. Floats hold
    // integers exactly up to 16777216; beyond that neighbouring cells can merge.
    constexpr operator Vector2() const { return Vector2(static_cast<float>(x), static_cast<float>(y)); }

    static const Vector2Int zero, one, up, down, left, right;

    Vector2Int& operator+=(const Vector2Int& o) {
        // Because results stop at the int range, adding and then subtracting the same offset need
        // not return to the start near the limits.
        x = SatAdd(x, o.x);
        y = SatAdd(y, o.y);
        return *this;
    }
    Vector2Int& operator-=(const Vector2Int& o) {
        x = SatSub(x, o.x);
        y = SatSub(y, o.y);
        return *this;
    }
    // The left operand is taken by value, so += changes the copy and not the caller's vector.
    friend Vector2Int operator+(Vector2Int a, const Vector2Int& b) { return a += b; }
    friend Vector2Int operator-(Vector2Int a, const Vector2Int& b) { return a -= b; }
    // Subtracts from 0 rather than using a plain minus, because the negative of the lowest int
    // does not fit in an int.
    friend Vector2Int operator-(const Vector2Int& a) { return Vector2Int(SatSub(0, a.x), SatSub(0, a.y)); }
    friend Vector2Int operator*(const Vector2Int& a, int k) {
        return Vector2Int(SatMul(a.x, k), SatMul(a.y, k));
    }
    // Exact comparison, with no tolerance as in the float types.
    friend constexpr bool operator==(const Vector2Int& a, const Vector2Int& b) = default;
};

inline const Vector2Int Vector2Int::zero{0, 0};
inline const Vector2Int Vector2Int::one{1, 1};
inline const Vector2Int Vector2Int::up{0, 1};
inline const Vector2Int Vector2Int::down{0, -1};
inline const Vector2Int Vector2Int::left{-1, 0};
inline const Vector2Int Vector2Int::right{1, 0};

// Follows the same saturating rules as Vector2Int; there is no direct conversion between the two,
// so dropping or adding z has to be written out.
struct Vector3Int {
    int x = 0, y = 0, z = 0;

    constexpr Vector3Int() = default;
    constexpr Vector3Int(int x, int y, int z) : x(x), y(y), z(z) {}
    // Subject to the same float precision limit as the flat version, on each axis separately.
    constexpr operator Vector3() const {
        return Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    }

    static const Vector3Int zero, one, up, down, left, right, forward, back;

    Vector3Int& operator+=(const Vector3Int& o) {
        x = SatAdd(x, o.x);
        y = SatAdd(y, o.y);
        z = SatAdd(z, o.z);
        return *this;
    }
    Vector3Int& operator-=(const Vector3Int& o) {
        x = SatSub(x, o.x);
        y = SatSub(y, o.y);
        z = SatSub(z, o.z);
        return *this;
    }
    friend Vector3Int operator+(Vector3Int a, const Vector3Int& b) { return a += b; }
    friend Vector3Int operator-(Vector3Int a, const Vector3Int& b) { return a -= b; }
    friend Vector3Int operator-(const Vector3Int& a) {
        // Each axis is negated through SatSub for the same reason as in Vector2Int: the lowest int
        // has no positive counterpart.
        return Vector3Int(SatSub(0, a.x), SatSub(0, a.y), SatSub(0, a.z));
    }
    friend Vector3Int operator*(const Vector3Int& a, int k) {
        // Each axis saturates on its own, so a product that hits the limit on one axis no longer
        // points in the original direction.
        return Vector3Int(SatMul(a.x, k), SatMul(a.y, k), SatMul(a.z, k));
    }
    friend constexpr bool operator==(const Vector3Int& a, const Vector3Int& b) = default;
};

inline const Vector3Int Vector3Int::zero{0, 0, 0};
inline const Vector3Int Vector3Int::one{1, 1, 1};
inline const Vector3Int Vector3Int::up{0, 1, 0};
inline const Vector3Int Vector3Int::down{0, -1, 0};
inline const Vector3Int Vector3Int::left{-1, 0, 0};
inline const Vector3Int Vector3Int::right{1, 0, 0};
// Forward is +Z, as in Vector3, so converting a grid direction to floats gives the matching world
// direction.
inline const Vector3Int Vector3Int::forward{0, 0, 1};
inline const Vector3Int Vector3Int::back{0, 0, -1};

} // namespace engine
