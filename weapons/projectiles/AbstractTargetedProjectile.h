#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"

#include <any>

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

namespace Korvane {

// A projectile that flies to a point, or to a point fixed on a collider.
class AbstractTargetedProjectile : public Behaviour {
public:
    virtual void Launch(const Vector3& targetPoint, float startSpeed) = 0;
    virtual void Launch(const Vector3& targetPoint, float startSpeed, const std::any& parameter) = 0;
    virtual void Launch(Collider& targetCollider, const Vector3& targetLocalPosition, float startSpeed) = 0;
};

} // namespace Korvane
