/*
 * Axis-aligned box maths on min and max corners derived from a stored centre and half-size.
 * Growing takes the outermost corners of both operands, then SetMinMax turns them back into centre
 * and extents. The faces count as part of the box in the tests.
 */
#pragma once

#include "engine/core/Vector.h"

namespace engine {

// An axis-aligned box: a centre and half-sizes (extents).
struct Bounds {
    Vector3 center;
    Vector3 extents;

    Bounds() = default;
    Bounds(const Vector3& center, const Vector3& size) : center(center), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    void SetSize(const Vector3& size) { extents = size * 0.5f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(const Vector3& min, const Vector3& max) {
        // Min 2 and max 6 give extents 2 and centre 4; extents go first because the centre is
        // built from them.
        extents = (max - min) * 0.5f;
        center = min + extents;
    }
    // Grows to include the point.
    void Encapsulate(const Vector3& point) {
        SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
    }
    void Encapsulate(const Bounds& other) {
        SetMinMax(Vector3::Min(min(), other.min()), Vector3::Max(max(), other.max()));
    }
    // `amount` is added to the full size, so Expand(2) moves each face out by 1.
    void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
    bool Contains(const Vector3& point) const {
        Vector3 lo = min(), hi = max();
        return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
               point.z <= hi.z;
    }
    bool Intersects(const Bounds& other) const {
        Vector3 a0 = min(), a1 = max(), b0 = other.min(), b1 = other.max();
        // Boxes that share just a face, edge or corner intersect too.
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    // The point of the box nearest to `point` (the point itself when inside).
    Vector3 ClosestPoint(const Vector3& point) const {
        return Vector3::Max(min(), Vector3::Min(max(), point));
    }
};

} // namespace engine
