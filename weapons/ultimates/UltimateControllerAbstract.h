#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Static.h"
#include "foundation/Korvane.h"
#include "foundation/input/InputProvider.h"

namespace Korvane {

class Ultimate;

// The player of the one current ultimate of the game. Whichever controller is active plays
// it when the Ultimate action is performed; an ultimate fills the static slot when its own
// source activates.
class UltimateControllerAbstract : public Behaviour {
public:
    // Expected to implement IActivatableDeactivatable.
    Ref<Component> ActivateDeactivateWith;
    bool _activateOnAwake = false;

    // The single current ultimate of the game; none while the slot is empty.
    static inline Static<Ref<::Korvane::Ultimate>> Ultimate;
    static inline Static<Event<>> OnUltimateSet;
    static inline Static<Event<>> OnUltimateRemove;
    GameControlsRef _gameControls;

    void Awake() override { Wake(); }
    void Start() override;
    void OnDestroy() override;

    virtual void Wake();
    virtual void SetUltimate(::Korvane::Ultimate& ultimate);
    virtual void PlayUlt() = 0;

    void Activate();
    void Deactivate();
    // Clears the slot, whichever ultimate is in it.
    void RemoveUltimate();
    bool isListening() const { return _listening; }

private:
    void StopListening();
    Ref<Component> _source;
    Connection _activated;
    Connection _deactivated;
    Connection _performed;
    bool _listening = false;
};

} // namespace Korvane
