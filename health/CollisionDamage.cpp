/*
 * On the first contact of a collision, looks upward from the other collider for a Health and deals
 * it _damage; without one nothing happens.
 */
#include "health/CollisionDamage.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "health/Health.h"

namespace Korvane {

void CollisionDamage::OnCollisionEnter(const Collision& collision) {
    if (Health* body = collision.collider->GetComponentInParent<Health>()) body->ApplyDamage(_damage);
}

} // namespace Korvane
