/*
 * Damages characters and bots that touch the blade. Update counts the closure down, and
 * OnTriggerEnter ignores contacts until it has run out. A character only loses health; a bot's
 * part goes on through ragdoll, damage and hit point to the pushes on its bone.
 */
#include "world/traps/TrapSaw.h"

#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotHealth.h"
#include "actors/bots/BotRagdollController.h"
#include "actors/bots/BotRagdollPart.h"
#include "character/player/CharacterController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "health/Health.h"

namespace Korvane {

void TrapSaw::Update() {
    if (delay > 0) delay -= Time::deltaTime();
}

void TrapSaw::OnTriggerEnter(Collider& other) {
    if (delay > 0) return;
    if (other.GetComponentInParent<CharacterController>()) {
        // A character without hit points (a dummy) is left alone.
        if (Health* health = other.GetComponentInParent<Health>()) health->ApplyDamage(_damage);
    }
    auto* part = other.GetComponent<Bots::BotRagdollPart>();
    if (!part) return;
    auto* controller = dynamic_cast<Bots::BotRagdollController*>(part->ragdollController());
    if (!controller || !controller->BotBehaviour) return;
    // Set before the ragdoll starts, so other bones entering within the next 0.2 seconds do not
    // count as new hits.
    delay = kClosure;
    controller->StartRagdoll();
    Health* health = controller->BotBehaviour->BotHealth();
    // Without health the bot still falls over and closes the blade, but its bone gets no knock.
    if (!health) return;
    health->ApplyDamage(_damage);
    const Vector3 sawPosition = transform().position();
    Transform& partT = part->transform();
    health->DamagePoint(other.ClosestPoint(sawPosition), (partT.position() - sawPosition).Normalized(),
                        &partT);
    Rigidbody* body = part->rigidbody();
    if (!body) return;
    body->AddForce(Vector3::up * kUpPush, ForceMode::VelocityChange);
    // Towards the blade, so the bone stays in the swing.
    const Vector3 towards = sawPosition - partT.position();
    // A bone right at the blade's centre has no direction to normalize, so it gets no inward push.
    const Vector3 direction = towards.Magnitude() < 0.00001f ? Vector3::zero : towards.Normalized();
    body->AddForce(direction * kInwardPush, ForceMode::VelocityChange);
    if (additionForce.Magnitude() > 0) body->AddForce(additionForce, ForceMode::VelocityChange);
}

} // namespace Korvane
