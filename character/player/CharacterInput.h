#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"
#include "foundation/input/GameControls.h"
#include "foundation/input/InputProvider.h"

namespace Korvane {

class CharacterController;
class RagdollController;

// Feeds the Move action into the character, binds Jump and Ragdoll, and owns the handle
// through which the weapons, the turret, the item picker and the rest reach the player.
// Disabling it freezes the last Move value in the character and stops Jump and Ragdoll.
class CharacterInput : public Behaviour {
public:
    // The player: the newest instance wins (the older one's object is destroyed).
    static CharacterInput* Player() { return _player.get(); }
    // Raised when an instance wakes.
    static inline Static<Event<>> OnInitialized;

    Ref<RagdollController> _ragdollController;
    Ref<CharacterController> _characterController;
    // The main camera's transform when it starts (kept for the camera work; not read here).
    Ref<Transform> cam;

    CharacterController* characterController() const { return _characterController.get(); }

    // Bound to the Ragdoll action: at the next physics step the ragdoll toggles.
    void Ragdoll();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Unbind();

    static inline SingleInstance<CharacterInput> _player;
    // The shared input map (the provider's; it lives until the world shuts down).
    static inline Static<GameControlsRef> _gameControls;

    Connection _jump;
    Connection _ragdoll;
    Subscription _disableOnRagdoll;
};

} // namespace Korvane
