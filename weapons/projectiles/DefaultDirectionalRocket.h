#pragma once

#include "foundation/Korvane.h"
#include "foundation/objects/Signals.h"
#include "weapons/projectiles/AbstractDirectionalProjectile.h"

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

namespace Korvane {

// A rocket given one velocity kick; it may start its payload's timer at launch.
class DefaultDirectionalRocket : public AbstractDirectionalProjectile {
public:
    Ref<Rigidbody> Body;
    Ref<engine::Collider> Collider;
    Ref<IActivatable> Activatable;
    // The payload is activated at launch (its fuse starts).
    bool IsTimerDetonation = false;

    void Launch(const Vector3& targetDirection, float projectileSpeed) override;

    void OnDisable() override;
};

} // namespace Korvane
