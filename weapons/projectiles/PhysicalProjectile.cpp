#include "weapons/projectiles/PhysicalProjectile.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/time/GlobalFreezer.h"
#include "weapons/projectiles/Explosible.h"

namespace Korvane {

void PhysicalProjectile::Awake() {
    // Bound to this object's life, so a pooled, inactive grenade still hears them.
    GlobalFreezer::OnFreeze->Add(this, [this] { Freeze(); });
    GlobalFreezer::OnUnfreeze->Add(this, [this] { Unfreeze(); });
}

void PhysicalProjectile::Launch(const Vector3& targetDirection, float projectileSpeed) {
    Rigidbody* body = Body.get();
    if (!body) return;
    body->SetKinematic(false);
    if (engine::Collider* collider = Collider.get()) collider->SetEnabled(true);
    _velocity = targetDirection * projectileSpeed;
    body->SetVelocity(_velocity);
    if (!IsContactDetonation) {
        if (Korvane::Explosible* explosive = Explosible.get()) explosive->ExplodeWithDelay();
    }
    if (GlobalFreezer::IsFreezed()) {
        body->SetKinematic(true);
        // The freeze did not see this body; it must give it back dynamic.
        GlobalFreezer::SetUnfreezeData(*body, GlobalFreezer::RbUnfreezeData{false});
    }
}

void PhysicalProjectile::Freeze() {
    Rigidbody* body = Body.get();
    if (!body || !gameObject().activeInHierarchy()) return;
    _velocity = body->velocity();
    body->SetKinematic(true);
}

void PhysicalProjectile::Unfreeze() {
    Rigidbody* body = Body.get();
    if (!body || !gameObject().activeInHierarchy()) return;
    // The freeze has given every body it stopped its earlier flag back. One still
    // kinematic was so before the freeze (a mine stuck to a wall, a copy waiting in the
    // pool) and stays so.
    if (body->isKinematic()) return;
    body->SetVelocity(_velocity);
}

} // namespace Korvane
