#pragma once

#include "engine/async/Behaviour.h"
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

namespace engine {
class FeedbackPlayer;
class Rigidbody;
} // namespace engine

namespace Korvane {

class CharacterController;
class CharacterRagdollController;
class CharacterReferencesHolder;
class CharRenderersController;
class Health;

// The respawn that follows every death of the player (there are no lives): once the limp
// body has come to rest it plays the death feedback, freezes the body, fades to black,
// asks for an interstitial, moves the character to a random spawn point, fades back and
// stands it up again with a spell of invulnerability.
class PlayerDeath : public Behaviour {
public:
    Ref<Health> _health;
    // Taken from each skin; kept for the skin's renderers.
    Ref<CharRenderersController> _charRenderersController;
    Ref<GameObject> _weaponHolder;
    Ref<CharacterRagdollController> _ragdollController;
    Ref<CharacterController> _characterController;
    Ref<FeedbackPlayer> _deathPlayer;
    Ref<FeedbackPlayer> _resurrectPlayer;
    float _invulDuration = 10;
    // The longest wait for the body to come to rest: a body that never does (one falling out
    // of the level, one that keeps rocking) is respawned anyway instead of never.
    float _maxRestWait = 20;

    // A sequence is past its wait for the body to rest.
    bool isDeathProcessing() const { return _isDeathProcessing; }

    // Bound to the health's OnDeath while enabled.
    void Death();
    // Bound to the character's OnSkinChanged while enabled.
    void AttachFromHolder(CharacterReferencesHolder& holder);
    // Full health, invulnerable for a while, the body dynamic and standing again.
    void ResetPlayer();
    void SetKinematic(Rigidbody& body);
    void SetInvul();
    void SetWeaponVisible(bool) {}

    void OnEnable() override;
    void OnDisable() override;

private:
    Task<> Respawn();
    // The character's capsule: the first body under the health's object.
    Rigidbody* CapsuleBody() const;

    bool _isDeathProcessing = false;
    Subscription _onDeath;
    Subscription _onSkinChanged;
};

} // namespace Korvane
