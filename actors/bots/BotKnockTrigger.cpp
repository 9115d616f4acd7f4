/*
 * Walks from the entering collider to its bone, the bone's ragdoll controller and the bot on that
 * controller's object, then starts the ragdoll; a missing link ends the walk.
 */
#include "actors/bots/BotKnockTrigger.h"

#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotRagdollPart.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "health/RagdollController.h"

namespace Korvane::Bots {

void BotKnockTrigger::OnTriggerEnter(Collider& other) {
    auto* part = other.GetComponent<BotRagdollPart>();
    if (!part) return;
    RagdollController* controller = part->ragdollController();
    if (!controller) return;
    if (auto* bot = controller->GetComponent<BotBehaviour>()) bot->StartRagdoll();
}

} // namespace Korvane::Bots
