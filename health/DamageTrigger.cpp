/*
 * Trigger entries and collisions share one path, which looks upward from the collider for a Health
 * and damages it if found.
 */
#include "health/DamageTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "health/Health.h"

namespace Korvane {

void DamageTrigger::OnTriggerEnter(Collider& other) {
    if (Health* body = other.GetComponentInParent<Health>()) body->ApplyDamage(_damage);
}

void DamageTrigger::OnCollisionEnter(const Collision& collision) {
    OnTriggerEnter(*collision.collider);
}

} // namespace Korvane
