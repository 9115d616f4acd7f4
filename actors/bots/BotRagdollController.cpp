/*
 * Samples the hips every frame so that a starting ragdoll can inherit their motion.
 */
#include "actors/bots/BotRagdollController.h"

#include "actors/bots/BotBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "health/RagdollPart.h"

namespace Korvane::Bots {

void BotRagdollController::Awake() {
    BotBehaviour = Ref<Bots::BotBehaviour>(GetComponent<Bots::BotBehaviour>());
}

void BotRagdollController::Update() {
    // The base update runs first, and the difference is taken before the stored position is
    // overwritten.
    RagdollController::Update();
    if (Rigidbody* hips = _hips.get()) {
        const Vector3 position = hips->position();
        _globalVelocity = position - _prevGlobalPos;
        _prevGlobalPos = position;
    }
}

bool BotRagdollController::StartRagdoll() {
    // When the base refuses to start, the bones keep the velocities they have.
    if (!RagdollController::StartRagdoll()) return false;
    for (auto& part : _ragdollParts)
        if (part && part->rigidbody()) part->rigidbody()->SetVelocity(_globalVelocity);
    return true;
}

} // namespace Korvane::Bots
