#pragma once

#include "engine/core/Event.h"
#include "foundation/Korvane.h"
#include "weapons/projectiles/AbstractDirectionalProjectile.h"

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

namespace Korvane {

class Explosible;

// A grenade thrown by physics: its fuse starts at launch (unless a contact sets it off),
// and it keeps its flight through a world freeze.
class PhysicalProjectile : public AbstractDirectionalProjectile {
public:
    Ref<Rigidbody> Body;
    // Enabled at launch.
    Ref<engine::Collider> Collider;
    Ref<Korvane::Explosible> Explosible;
    // The fuse is not lit at launch: a contact detonator (or a mine's trigger) sets it off.
    bool IsContactDetonation = false;
    // The velocity kept across a world freeze.
    Vector3 _velocity = Vector3::zero;

    void Launch(const Vector3& targetDirection, float projectileSpeed) override;

    void Awake() override;

private:
    void Freeze();
    void Unfreeze();
};

} // namespace Korvane
