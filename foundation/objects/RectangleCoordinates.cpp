/*
 * Picks a random local x and z within the half sides and converts the point to world space through
 * the chosen transform.
 */
#include "foundation/objects/RectangleCoordinates.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"

void RectangleCoordinates::Awake() {
    if (!_t) _t = &transform();
}

engine::Vector3 RectangleCoordinates::GetRandomPoint() const {
    float x = engine::Random::Range(-_halfSides.x, _halfSides.x);
    float z = engine::Random::Range(-_halfSides.y, _halfSides.y);
    // Falls back to its own transform, so a call before Awake works too.
    const engine::Transform& t = _t ? *_t : transform();
    return t.TransformPoint(engine::Vector3(x, 0, z));
}
