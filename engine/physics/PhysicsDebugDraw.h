#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vector.h"

namespace engine {

// What the physics debug view draws; combine as bits.
enum PhysicsDebugFlags : int {
    DebugDrawNone = 0,
    DebugDrawColliders = 1 << 0,
    DebugDrawContacts = 1 << 1,
    DebugDrawBounds = 1 << 2,
    DebugDrawJoints = 1 << 3,
};

// Receives the physics debug view as line segments (world space). The renderer
// implements it; nothing is drawn unless one is set or a draw is asked for.
class IPhysicsDebugDraw {
public:
    virtual ~IPhysicsDebugDraw() = default;
    virtual void DrawLine(const Vector3& from, const Vector3& to, const Color& color) = 0;
};

} // namespace engine
