#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

namespace Korvane {

// A projectile that flies along a direction (rockets, grenades, thrown charges).
class AbstractDirectionalProjectile : public Behaviour {
public:
    // The direction is not normalised: its length scales the speed.
    virtual void Launch(const Vector3& targetDirection, float projectileSpeed) = 0;
};

} // namespace Korvane
