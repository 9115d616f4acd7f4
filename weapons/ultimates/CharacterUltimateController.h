#pragma once

#include "engine/fsm/StateMachine.h"
#include "weapons/ultimates/UltimateControllerAbstract.h"

namespace engine {
class Puppet;
}

namespace Korvane {

class CharacterAnimation;
class CharacterController;
class CharacterReferencesHolder;

// The player's ultimate controller: plays the current ultimate inside its own body state,
// with the active ragdoll following the animation only while the ultimate runs.
class CharacterUltimateController : public UltimateControllerAbstract {
public:
    class RootMotionUlt : public State {
    public:
        RootMotionUlt(CharacterAnimation& initializer, CharacterUltimateController& controller)
            : Initializer(initializer), UltController(&controller) {}
        CharacterAnimation& Initializer;
        Ref<CharacterUltimateController> UltController;
        void Enter() override;
    };

    Ref<CharacterAnimation> _animationController;
    Ref<Puppet> _activeRagdoll;
    // The character whose skins carry the body animation; each new skin's one is taken over.
    Ref<CharacterController> _characterController;
    RootMotionUlt* SRootMotionUlt = nullptr;

    void Wake() override;
    void OnDestroy() override;
    void SetUltimate(::Korvane::Ultimate& ultimate) override;
    void PlayUlt() override;

private:
    Task<> PlayInState(Ref<CharacterAnimation> animation);
    void Install(CharacterAnimation& animation);
    Ref<CharacterController> _subscribedCharacter;
    Connection _skinInited;
    bool _installed = false;
};

} // namespace Korvane
