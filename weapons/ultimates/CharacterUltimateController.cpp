/*
 * Plays the current ultimate through the character's body state machine when that is ready, and
 * directly otherwise. Wake and the skin event hand a CharacterAnimation to Install, whose factory
 * builds the RootMotionUlt state and stores the pointer that PlayUlt tests before entering it.
 * Entering the state starts PlayInState, which makes the ragdoll kinematic, awaits the ultimate,
 * then makes the ragdoll active and calls SetRunDirectional on the body.
 */
#include "weapons/ultimates/CharacterUltimateController.h"

#include "character/animation/CharacterAnimation.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/player/CharacterController.h"
#include "engine/core/Log.h"
#include "engine/ik/Puppet.h"
#include "weapons/ultimates/Ultimate.h"

namespace Korvane {

void CharacterUltimateController::Wake() {
    _gameControls = GameControlsRef::Current();
    if (CharacterAnimation* animation = _animationController.get()) Install(*animation);
    if (CharacterController* character = _characterController.get()) {
        // Kept separately so that OnDestroy removes the handler from the character it was added
        // to, even if _characterController has been reassigned since.
        _subscribedCharacter = _characterController;
        _skinInited = character->OnSkinInited.Add(this, [this](CharacterReferencesHolder& holder) {
            if (CharacterAnimation* animation = holder.CharacterAnimation.get()) Install(*animation);
        });
    }
}

void CharacterUltimateController::OnDestroy() {
    if (CharacterController* character = _subscribedCharacter.get())
        character->OnSkinInited.Remove(_skinInited);
    UltimateControllerAbstract::OnDestroy();
}

void CharacterUltimateController::Install(CharacterAnimation& animation) {
    _animationController = Ref<CharacterAnimation>(&animation);
    // The animation reference is refreshed on every call, but the factory is added on the first
    // one only, so a change of skin does not add a second factory.
    if (_installed) return;
    _installed = true;
    // Every later skin's body animation gets the state too.
    animation.AddExternalState(*this, [this](CharacterAnimation& target) {
        auto state = std::make_unique<RootMotionUlt>(target, *this);
        // A non-owning pointer: the returned unique_ptr carries the ownership. Each run of the
        // factory overwrites it, so it refers to the state built last.
        SRootMotionUlt = state.get();
        _animationController = Ref<CharacterAnimation>(&target);
        return state;
    });
}

void CharacterUltimateController::SetUltimate(::Korvane::Ultimate& ultimate) {
    UltimateControllerAbstract::SetUltimate(ultimate);
    // Has to come before Subscribe, which reads this field to find the source to listen to.
    ultimate.ActivateDeactivateWith = ActivateDeactivateWith;
    ultimate.Subscribe();
}

void CharacterUltimateController::PlayUlt() {
    Log::Info("Char ult call");
    ::Korvane::Ultimate* current = Ultimate->get();
    if (!current) return;
    CharacterAnimation* animation = _animationController.get();
    // If any of these conditions fails, the ultimate plays without the state. With no animation
    // the mixer is empty too, which sends PlayUltimate down its effect-only path.
    if (current->UseState && animation && SRootMotionUlt && animation->started()) {
        animation->BodyStateMachine.Enter<RootMotionUlt>();
        return;
    }
    Ref<AnimationPlayer> mixer = animation ? animation->AnimationMixer : Ref<AnimationPlayer>();
    current->PlayUltimate(mixer).Forget(current);
}

void CharacterUltimateController::RootMotionUlt::Enter() {
    if (CharacterUltimateController* controller = UltController.get())
        controller->PlayInState(Ref<CharacterAnimation>(&Initializer)).Forget(controller);
}

Task<> CharacterUltimateController::PlayInState(Ref<CharacterAnimation> animation) {
    Ref<::Korvane::Ultimate> current = Ultimate.get();
    if (Puppet* puppet = _activeRagdoll.get()) puppet->SetMode(PuppetMode::Kinematic);
    if (::Korvane::Ultimate* ultimate = current.get()) {
        Ref<AnimationPlayer> mixer = animation ? animation->AnimationMixer : Ref<AnimationPlayer>();
        co_await ultimate->PlayUltimate(mixer);
    }
    // Looked up again because the ragdoll may have gone during the wait. With an empty slot
    // nothing is awaited and the mode is switched straight back.
    if (Puppet* puppet = _activeRagdoll.get()) puppet->SetMode(PuppetMode::Active);
    if (CharacterAnimation* body = animation.get()) body->SetRunDirectional();
}

} // namespace Korvane
