#include "actors/bots/BotExploder.h"

#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotTreyPart.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace Korvane::Bots {

void BotExploder::Awake() {
    _botBehaviour = Ref<Bots::BotBehaviour>(GetComponent<Bots::BotBehaviour>());
}

void BotExploder::Explode(const Vector3& source) {
    for (auto& trey : _treys) {
        BotTreyPart* part = trey.get();
        // A part still flying from an earlier break-up stays where it is.
        if (!part || !part->IsHome()) continue;
        part->gameObject().SetActive(true);
        if (Rigidbody* body = part->Rb.get())
            body->AddExplosionForce(kForce, source, kRadius, kUpwards, ForceMode::VelocityChange);
    }
    if (Bots::BotBehaviour* bot = _botBehaviour.get()) bot->Despawn();
}

void BotExploder::OnDespawn() {
    // Parts out in the world finish their flight and come home by themselves.
    for (auto& trey : _treys) {
        BotTreyPart* part = trey.get();
        if (!part || !part->_parent || part->transform().parent() != part->_parent.get()) continue;
        part->gameObject().SetActive(false);
        part->Reconnect();
    }
}

} // namespace Korvane::Bots
