/*
 * Deals damage to the entering collider's body first, then pushes its rigid body with a force
 * whose strength does not depend on distance.
 */
#include "health/ContactDamage.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "health/Health.h"

namespace Korvane {

void ContactDamage::OnTriggerEnter(Collider& other) {
    // The damage may destroy the collider, so this Ref is tested before it is used again.
    Ref<Collider> collider(&other);
    if (Health* body = other.GetComponentInParent<Health>()) body->ApplyDamage(_damage);
    if (!collider) return;
    Rigidbody* rigidbody = other.attachedRigidbody();
    if (!rigidbody) return;
    const Vector3 from = _t ? _t->position() : transform().position();
    const Vector3 offset = rigidbody->position() - from;
    const float distance = offset.Magnitude();
    // Bodies closer than 0.00001 get no direction and so no push, which avoids dividing by zero.
    const Vector3 direction = distance > 1e-5f ? offset / distance : Vector3::zero;
    rigidbody->AddForceAtPosition(direction * _impulse, rigidbody->position(), ForceMode::Force);
}

void ContactDamage::Despawn() {
    Pool::Despawn(gameObject());
}

} // namespace Korvane
