/*
 * Switches the rocket between flight and rest: Launch frees the body, enables the collider and
 * gives the kick, and OnDisable makes it kinematic and untouchable again.
 */
#include "weapons/projectiles/DefaultDirectionalRocket.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Korvane {

void DefaultDirectionalRocket::Launch(const Vector3& targetDirection, float projectileSpeed) {
    Rigidbody* body = Body.get();
    if (!body) return;
    // Has to come before AddForce, since a kinematic body does not respond to forces.
    body->SetKinematic(false);
    if (engine::Collider* collider = Collider.get()) collider->SetEnabled(true);
    // VelocityChange ignores mass: a direction of length 1 and a speed of 20 add 20 m/s to any
    // body.
    body->AddForce(targetDirection * projectileSpeed, ForceMode::VelocityChange);
    if (IsTimerDetonation) {
        if (IActivatable* payload = Activatable.get()) payload->Activate();
    }
}

void DefaultDirectionalRocket::OnDisable() {
    if (Rigidbody* body = Body.get()) body->SetKinematic(true);
    if (engine::Collider* collider = Collider.get()) collider->SetEnabled(false);
}

} // namespace Korvane
