#pragma once

#include "engine/core/Vector.h"

namespace engine {

// A half-line: an origin and a unit direction (normalised on construction; a zero
// direction stays zero). Cameras make them from screen points, physics casts them.
struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward;

    Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction)
        : origin(origin), direction(direction.Normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace engine
