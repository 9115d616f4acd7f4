/*
 * Moves the puppet between falling and standing in Update, and rebinds it in Follow when the skin
 * changes. While the fall behaviour is active, Update waits for a landing; otherwise it adds up
 * air time until the drop counts as a fall. Update does nothing until the puppet's object is
 * active, which Follow sees to with the first skin that has hips.
 */
#include "character/player/PlayerFallPuppet.h"

#include "character/animation/CharacterAnimation.h"
#include "character/player/CharacterController.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/animation/RagdollFallBehaviour.h"
#include "character/equipment/Skin.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "health/RagdollController.h"

namespace Korvane {

void PlayerFallPuppet::Awake() {
    CharacterController* c = character.get();
    if (!c) return;
    _skinChanged = Subscription(
        c->OnSkinChanged,
        c->OnSkinChanged.Add(this, [this](CharacterReferencesHolder& holder) { Follow(holder); }), c);
    // A skin put on before this woke.
    if (Skin* worn = c->currentSkin()) {
        if (auto* holder = worn->GetComponent<CharacterReferencesHolder>()) Follow(*holder);
    }
}

void PlayerFallPuppet::Follow(CharacterReferencesHolder& holder) {
    Puppet* p = puppet.get();
    Rigidbody* hips = holder.Hips.get();
    if (!p || !hips) return;
    p->ClearMuscles();
    p->ObserveBody(hips->transform(), *hips);
    RagdollFallBehaviour* behaviour = fall.get();
    // Only an empty reference is filled, so an animation that is still there is kept through later
    // skin changes.
    if (behaviour && !behaviour->_characterAnimation)
        behaviour->_characterAnimation = holder.CharacterAnimation;
    // The puppet starts with the first skin, so its fall behaviour knows a body animation.
    if (!p->gameObject().activeSelf()) p->gameObject().SetActive(true);
}

bool PlayerFallPuppet::isFalling() const {
    Puppet* p = puppet.get();
    return p && fall && p->activeBehaviour() == fall.get();
}

bool PlayerFallPuppet::Lying() const {
    CharacterController* c = character.get();
    RagdollController* ragdoll = c ? c->ragdollController() : nullptr;
    return ragdoll && ragdoll->IsActive;
}

void PlayerFallPuppet::Update() {
    CharacterController* c = character.get();
    Puppet* p = puppet.get();
    if (!c || !p || !fall || !p->gameObject().activeInHierarchy()) return;
    if (isFalling()) {
        if (Lying() || !c->IsGrounded) return;
        _airTime = 0;
        if (PuppetBehaviour* rest = standing.get()) p->SwitchToBehaviour(*rest);
        CharacterAnimation* animation = fall->_characterAnimation.get();
        // The run state is set only if the fall state is still playing; a state that has already
        // replaced it is left alone.
        if (animation && animation->BodyStateMachine.current() == fall->SFall())
            animation->SetRunDirectional();
        return;
    }
    // Rails and vehicles carry the body; a lying one is the ragdoll's.
    if (c->IsGrounded || Lying() || !c->IsControllable() ||
        c->StateMachine.IsIn<CharacterThirdPerson::RailedState>()) {
        _airTime = 0;
        return;
    }
    _airTime += Time::deltaTime();
    // With the defaults, 0.4 s in the air and a vertical velocity of -6 start the fall. At -4 the
    // timer just keeps running, so the switch comes in the first update that finds the body faster
    // than 5 downwards.
    if (_airTime >= fallAfter && c->MoveVelocity.y < -fallSpeed) p->SwitchToBehaviour(*fall);
}

} // namespace Korvane
