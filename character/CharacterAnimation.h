#pragma once

#include "character/ICharacterControllerChild.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/async/Behaviour.h"
#include "engine/core/Static.h"
#include "engine/fsm/StateMachine.h"
#include "foundation/Korvane.h"

#include <memory>
#include <vector>

namespace Korvane {

class CharacterController;

// The body animation of a skin: a state machine over layer 0 of the skin's animation
// player, entered by the locomotion's hooks and by states other components add. This is
// the part the character and the ragdoll build on (the character hand-over, the extra
// states, the running state); the body states themselves come with the body animation work.
// It is disabled on the skin template; SetupCharacterControllerChild enables it.
class CharacterAnimation : public Behaviour, public ICharacterControllerChild {
public:
    // Ground locomotion; entered when the machine starts and when an extra state ends.
    class RunDirectionalState : public State {
    public:
        explicit RunDirectionalState(CharacterAnimation& owner) : Initializer(owner) {}
        CharacterAnimation& Initializer;
    };

    // The last body animation that woke.
    static CharacterAnimation* Instance() { return _instance.get().get(); }

    Ref<AnimationPlayer> AnimationMixer;
    StateMachine<CharacterAnimation> BodyStateMachine{*this};
    // States other components add before this component starts (the ragdoll's fall state,
    // the ultimate's state); the machine takes them over, in list order, when it starts.
    std::vector<std::unique_ptr<State>> ExternalStates;

    CharacterController* characterController() const { return _characterController.get(); }

    // Adds an extra state: to ExternalStates before the start, straight to the machine after
    // it (so a late comer is still there when it is entered).
    void AddExternalState(std::unique_ptr<State> state);
    bool started() const { return _installed; }

    void SetupCharacterControllerChild(CharacterController& controller) override;
    // Enters RunDirectionalState once the machine has started.
    void SetRunDirectional();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    static inline Static<Ref<CharacterAnimation>> _instance;
    Ref<CharacterController> _characterController;
    bool _installed = false;
};

} // namespace Korvane
