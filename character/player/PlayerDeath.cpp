#include "character/player/PlayerDeath.h"

#include "character/equipment/CharacterReferencesHolder.h"
#include "character/locomotion/CharacterRagdollController.h"
#include "character/player/CharSpawnPoints.h"
#include "character/player/CharacterController.h"
#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/data/AnalyticsSender.h"
#include "health/Health.h"
#include "health/RagdollPart.h"
#include "interface/ads/AdsInit.h"
#include "interface/hud/DarkCanvas.h"

#include <fmt/format.h>

namespace Korvane {

void PlayerDeath::OnEnable() {
    if (Health* health = _health.get()) {
        _onDeath = Subscription(health->OnDeath, health->OnDeath.Add(this, [this] { Death(); }), health);
    }
    if (CharacterController* character = _characterController.get()) {
        auto& changed = character->OnSkinChanged;
        _onSkinChanged = Subscription(
            changed,
            changed.Add(this, [this](CharacterReferencesHolder& holder) { AttachFromHolder(holder); }),
            character);
    }
}

void PlayerDeath::OnDisable() {
    _onDeath.Reset();
    _onSkinChanged.Reset();
}

void PlayerDeath::AttachFromHolder(CharacterReferencesHolder& holder) {
    _charRenderersController = holder.CharRenderersController;
}

void PlayerDeath::Death() {
    if (_isDeathProcessing) return;
    Network::AnalyticsSender::SendEvent("Death");
    Respawn().Forget(this);
}

Rigidbody* PlayerDeath::CapsuleBody() const {
    Health* health = _health.get();
    return health ? health->gameObject().GetComponentInChildren<Rigidbody>(true) : nullptr;
}

void PlayerDeath::SetKinematic(Rigidbody& body) {
    body.SetVelocity(Vector3::zero);
    body.SetKinematic(true);
}

void PlayerDeath::SetInvul() {
    if (Health* health = _health.get()) health->SetInvul(36000.0f);
}

Task<> PlayerDeath::Respawn() {
    // The ragdoll clears its rest flag when it starts, which may come after this handler in
    // the same death: a flag left standing from before the death must not skip the wait.
    co_await NextFrame{};
    for (float waited = 0; _ragdollController && !_ragdollController->CanExit; waited += 1) {
        if (waited >= _maxRestWait) {
            Log::Warning(fmt::format("PlayerDeath: the body has not come to rest in {} s; respawning anyway",
                                     _maxRestWait));
            break;
        }
        co_await Delay(1000);
    }

    if (_deathPlayer) _deathPlayer->Play();
    _isDeathProcessing = true;
    co_await Delay(2000);
    co_await Delay(1000);

    Rigidbody* capsule = CapsuleBody();
    if (_ragdollController) _ragdollController->SetZeroSpeed();
    if (capsule) SetKinematic(*capsule);
    if (_ragdollController) _ragdollController->SetKinematic();
    DarkCanvas::TweenCanvasS(1);
    co_await Delay(500);
    Network::AdsInit::ShowInterstitialS();

    Vector3 position = capsule ? capsule->position() : transform().position();
    Quaternion rotation = capsule ? capsule->rotation() : transform().rotation();
    if (Transform* point = CharSpawnPoints::GetRandomPoint()) {
        position = point->position();
        rotation = point->rotation();
    } else {
        // Without a spawn point the player still gets up again, where the body lies,
        // instead of being left in the dark.
        Log::Error("PlayerDeath: the level has no spawn point; respawning in place");
    }
    if ((capsule = CapsuleBody())) {
        capsule->SetPosition(position);
        capsule->SetRotation(rotation);
    }
    if (CharacterRagdollController* ragdoll = _ragdollController.get())
        co_await ragdoll->TeleportAsync(position);

    if (_resurrectPlayer) _resurrectPlayer->Play();
    DarkCanvas::TweenCanvasS(0);
    co_await Delay(500);
    ResetPlayer();
    if (_characterController) _characterController->TryActivate();
    co_await Delay(1500);
    _isDeathProcessing = false;

    // A kill that ignores invulnerability can land in the last moments of a sequence, when
    // it starts nothing of its own: that body is respawned now, so it never stays down.
    if (enabled() && _health && _health->IsDead) Death();
}

void PlayerDeath::ResetPlayer() {
    if (Health* health = _health.get()) {
        health->ResetHP();
        health->SetInvul(_invulDuration);
    }
    if (Rigidbody* capsule = CapsuleBody()) capsule->SetKinematic(false);
    if (CharacterRagdollController* ragdoll = _ragdollController.get()) {
        for (auto& part : ragdoll->RagdollParts())
            if (part) part->ResetHealth();
        ragdoll->ForceDisableRagdoll(false);
    }
}

} // namespace Korvane
