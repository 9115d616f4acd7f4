#include "actors/bots/BotRagdollPart.h"

#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotRagdollController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

namespace Korvane::Bots {

void BotRagdollPart::Init(RagdollController& controller) {
    RagdollPart::Init(controller);
    BotRagdollController =
        Ref<Bots::BotRagdollController>(dynamic_cast<Bots::BotRagdollController*>(&controller));
}

float BotRagdollPart::PushForce(float speed) {
    return std::clamp(speed * 2 + 2, 1.0f, 8.0f);
}

void BotRagdollPart::OnCollisionEnter(const Collision& collision) {
    Bots::BotRagdollController* controller = BotRagdollController.get();
    Rigidbody* other = collision.rigidbody;
    if (!controller || !other) return;
    BotBehaviour* bot = controller->BotBehaviour.get();
    if (!bot) return;
    // The bot's own bones touch each other as it falls and lies: each such touch pushed the
    // bone away at 4 to 8 m/s, into the next touch, and the body shook for as long as it lay.
    // Nor do another bot's bones once this one is down: two bots lying together pushed each
    // other's bones off at 4 to 8 m/s, each push the next one's cause, and neither ever lay
    // still. A standing bot struck by a falling one is still knocked over and thrown.
    if (auto* bone = other->GetComponent<BotRagdollPart>();
        bone && bone->BotRagdollController.get() &&
        (bone->BotRagdollController.get() == controller || controller->IsActive))
        return;
    const float speed = other->velocity().Magnitude();
    if (speed < kKnockSpeed) return;
    bot->StartRagdoll();
    if (Rigidbody* body = rigidbody())
        body->AddExplosionForce(PushForce(speed), other->position(), 10, 0.1f, ForceMode::VelocityChange);
}

} // namespace Korvane::Bots
