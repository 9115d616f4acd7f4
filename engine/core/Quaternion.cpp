/*
 * Builds, converts and blends rotations held as four floats. The trigonometry runs in double and
 * is narrowed to float at the end, which keeps small angles accurate. LookRotation, FromToRotation
 * and AngleAxis form a chain: each hands its degenerate vectors to the next, and a missing
 * direction ends in identity rather than NaN. RotateTowards is built on Angle and SlerpUnclamped,
 * and the clamped blends only limit t before calling their unclamped forms.
 */
#include "engine/core/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr double kDeg2Rad = 3.14159265358979323846 / 180.0;
constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

// Degrees into [0, 360).
float WrapDegrees(double degrees) {
    // fmod keeps the sign of its input, so -450 gives -90 here and 270 after the shift below.
    double r = std::fmod(degrees, 360.0);
    if (r == 0) return 0.0f; // no -0
    if (r < 0) r += 360.0;
    float f = static_cast<float>(r);
    // A tiny negative angle such as -1e-9 becomes 359.999999999, which rounds to 360 as a float;
    // folding it to 0 keeps the range half open.
    return f >= 360.0f ? 0.0f : f;
}

// The rotation whose matrix has the given (orthonormal) columns.
Quaternion FromBasis(const Vector3& c0, const Vector3& c1, const Vector3& c2) {
    double m00 = c0.x, m10 = c0.y, m20 = c0.z;
    double m01 = c1.x, m11 = c1.y, m21 = c1.z;
    double m02 = c2.x, m12 = c2.y, m22 = c2.z;
    double trace = m00 + m11 + m22;
    double x, y, z, w;
    // The trace equals 4w² - 1, so a positive one means w is large enough to divide by. Otherwise
    // the largest diagonal element picks the largest of x, y and z as divisor. A half turn about X
    // has diagonal 1, -1, -1: s is 4, x is 1 and the rest are 0.
    if (trace > 0) {
        double s = 0.5 / std::sqrt(trace + 1.0);
        w = 0.25 / s;
        x = (m21 - m12) * s;
        y = (m02 - m20) * s;
        z = (m10 - m01) * s;
    } else if (m00 > m11 && m00 > m22) {
        double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
        w = (m21 - m12) / s;
        x = 0.25 * s;
        y = (m01 + m10) / s;
        z = (m02 + m20) / s;
    } else if (m11 > m22) {
        double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
        w = (m02 - m20) / s;
        x = (m01 + m10) / s;
        y = 0.25 * s;
        z = (m12 + m21) / s;
    } else {
        double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
        w = (m10 - m01) / s;
        x = (m02 + m20) / s;
        y = (m12 + m21) / s;
        z = 0.25 * s;
    }
    return Quaternion(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                      static_cast<float>(w))
        .Normalized();
}

} // namespace

Quaternion Quaternion::AngleAxis(float angleDegrees, const Vector3& axis) {
    double ax = axis.x, ay = axis.y, az = axis.z;
    double length = std::sqrt(ax * ax + ay * ay + az * az);
    if (length < 1e-12) return identity;
    // A quaternion stores the sine and cosine of half the angle. Dividing the sine by length lets
    // callers pass an axis that is not unit length.
    double half = angleDegrees * kDeg2Rad * 0.5;
    double s = std::sin(half) / length;
    return Quaternion(static_cast<float>(ax * s), static_cast<float>(ay * s), static_cast<float>(az * s),
                      static_cast<float>(std::cos(half)));
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    return AngleAxis(y, Vector3::up) * AngleAxis(x, Vector3::right) * AngleAxis(z, Vector3::forward);
}

Vector3 Quaternion::eulerAngles() const {
    Quaternion q = Normalized();
    double x = q.x, y = q.y, z = q.z, w = q.w;
    // Elements of R = Ry * Rx * Rz that isolate the angles:
    //   r12 = -sin(ax), r02 = sin(ay)cos(ax), r22 = cos(ay)cos(ax), r10 = cos(ax)sin(az), r11 =
    //   cos(ax)cos(az).
    double r12 = 2 * (y * z - w * x);
    double r02 = 2 * (x * z + w * y);
    double r22 = 1 - 2 * (x * x + y * y);
    double r10 = 2 * (x * y + w * z);
    double r11 = 1 - 2 * (x * x + z * z);
    // The root is never negative, so x comes out within -90..90 before wrapping. Euler(100, 0, 0)
    // therefore reads back as (80, 180, 180), which is the same rotation.
    double cosX = std::sqrt(r10 * r10 + r11 * r11);
    double ex = std::atan2(-r12, cosX);
    double ey, ez;
    // Near x = ±90 both arguments of each atan2 below shrink to rounding noise, so the other
    // branch reads different elements.
    if (cosX > 1e-6) {
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // Gimbal lock: only y - z (x = +90) or y + z (x = -90) is defined; put it all in y.
        double r00 = 1 - 2 * (y * y + z * z);
        double r20 = 2 * (x * z - w * y);
        ey = std::atan2(-r20, r00);
        ez = 0;
    }
    return Vector3(WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), WrapDegrees(ez * kRad2Deg));
}

void Quaternion::ToAngleAxis(float& angleDegrees, Vector3& axis) const {
    Quaternion q = Normalized();
    double vx = q.x, vy = q.y, vz = q.z;
    double s = std::sqrt(vx * vx + vy * vy + vz * vz);
    if (s < 1e-9) {
        angleDegrees = 0.0f;
        axis = Vector3::right;
        return;
    }
    // The sign of w is kept, so the angle can pass 180: x = 0.707 with w = -0.707 gives 270 about
    // +X.
    angleDegrees = static_cast<float>(2.0 * std::atan2(s, static_cast<double>(q.w)) * kRad2Deg);
    axis = Vector3(static_cast<float>(vx / s), static_cast<float>(vy / s), static_cast<float>(vz / s));
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f) return identity;
    Vector3 r = Vector3::Cross(up, f);
    float rLength = r.Magnitude();
    // The cross product vanishes when up is zero or parallel to f, leaving no right vector to
    // normalise.
    if (rLength < 1e-6f) return FromToRotation(Vector3::forward, f);
    r = r / rLength;
    // f and r are perpendicular unit vectors, so u already has unit length.
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = from.Normalized();
    Vector3 b = to.Normalized();
    if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return identity;
    double d =
        static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
    if (d > 1.0 - 1e-7) return identity;
    // For opposite directions both the cross product and 1 + d vanish, so the general formula at
    // the end would have nothing to normalise.
    if (d < -1.0 + 1e-7) {
        // Half turn about any axis perpendicular to from.
        Vector3 axis = Vector3::Cross(a, Vector3::up);
        // When from lies along Y, its cross product with up is zero, and right serves instead.
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(a, Vector3::right);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length 2·sin(h)·cos(h) and 1 + d is 2·cos²(h), with h half the angle
    // between the vectors. Normalising removes the common factor 2·cos(h) and leaves the
    // half-angle quaternion without any trigonometry.
    return Quaternion(c.x, c.y, c.z, static_cast<float>(1.0 + d)).Normalized();
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    // Dividing the conjugate by the squared length gives a true inverse for quaternions that are
    // not unit length too.
    float n = Dot(q, q);
    if (n <= 0.0f) return identity;
    return Quaternion(-q.x / n, -q.y / n, -q.z / n, q.w / n);
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // The angle of the relative rotation, measured with atan2 to stay accurate near 0.
    Quaternion r = Inverse(a.Normalized()) * b.Normalized();
    double s = std::sqrt(static_cast<double>(r.x) * r.x + static_cast<double>(r.y) * r.y +
                         static_cast<double>(r.z) * r.z);
    // q and -q are the same rotation, so the sign of w is dropped; this holds the result to 180 at
    // most.
    return static_cast<float>(2.0 * std::atan2(s, std::fabs(static_cast<double>(r.w))) * kRad2Deg);
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion qa = a.Normalized();
    Quaternion qb = b.Normalized();
    double d = Dot(qa, qb);
    // A negative dot product means the blend would take the long way round. Negating one end keeps
    // its rotation and selects the shorter arc.
    if (d < 0) {
        qb = Quaternion(-qb.x, -qb.y, -qb.z, -qb.w);
        d = -d;
    }
    double wa, wb;
    // Below about 1.8 degrees of arc sin(theta) nears zero and the division loses accuracy, so
    // plain linear weights are used and the final normalisation restores unit length.
    if (d > 0.9995) {
        wa = 1.0 - t;
        wb = t;
    } else {
        double theta = std::acos(std::min(d, 1.0));
        double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Quaternion(static_cast<float>(wa * qa.x + wb * qb.x), static_cast<float>(wa * qa.y + wb * qb.y),
                      static_cast<float>(wa * qa.z + wb * qb.z), static_cast<float>(wa * qa.w + wb * qb.w))
        .Normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // Flips b through its weight to take the shorter arc. The inputs are not normalised first, so
    // a longer quaternion pulls harder on the result.
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    float u = 1.0f - t;
    float v = t * sign;
    return Quaternion(u * a.x + v * b.x, u * a.y + v * b.y, u * a.z + v * b.z, u * a.w + v * b.w)
        .Normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // Keeps the division below away from zero, even when maxDegreesDelta is negative.
    if (angle == 0.0f) return to;
    if (maxDegreesDelta >= angle) return to;
    // With the rotations 90 degrees apart and a delta of 30, t is 1/3.
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

} // namespace engine
