/*
 * Both kinds of contact end in OnTriggerEnter, which calls KillNow on the nearest Health found
 * upward from the collider, if there is one.
 */
#include "health/DeathTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "health/Health.h"

namespace Korvane {

void DeathTrigger::OnTriggerEnter(Collider& other) {
    if (Health* body = other.GetComponentInParent<Health>()) body->KillNow();
}

void DeathTrigger::OnCollisionEnter(const Collision& collision) {
    OnTriggerEnter(*collision.collider);
}

} // namespace Korvane
