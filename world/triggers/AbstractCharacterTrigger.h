#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "foundation/Korvane.h"

#include <optional>
#include <string>

namespace Korvane {

// A trigger volume that reacts to the character's body. It takes a collider that is not
// itself a trigger, sits on the character layer (8) and, with _onlyCharacter, has a
// CharacterController on itself or a parent. Every accepted collider counts: a body with
// several colliders on layer 8 raises once for each. OnTriggerEntered/Exited run before
// the subclass's own handler.
class AbstractCharacterTrigger : public Behaviour {
public:
    static constexpr int kCharacterLayer = 8;

    Event<> OnTriggerEntered;
    Event<> OnTriggerExited;
    bool _onlyCharacter = false;

    void OnTriggerEnter(Collider& other) override { ProcessEnter(other); }
    void OnTriggerExit(Collider& other) override { ProcessExit(other); }

    // The filters and callbacks, also for contacts handed over by a child collider.
    void ProcessEnter(Collider& other);
    void ProcessExit(Collider& other);
    bool Accepts(const Collider& other) const;

protected:
    virtual void OnTriggerEnterHandler() = 0;
    virtual void OnTriggerExitHandler() = 0;
};

// On a child collider of a character volume: its contacts count as the volume's own.
class CharacterTriggerProvider : public Component {
public:
    Ref<AbstractCharacterTrigger> _target;

    void OnTriggerEnter(Collider& other) override {
        if (_target) _target->ProcessEnter(other);
    }
    void OnTriggerExit(Collider& other) override {
        if (_target) _target->ProcessExit(other);
    }
};

// Reports "Trigger_<message>" when the player comes, then stays quiet for _delay seconds.
class CharacterTriggerAnalytics : public AbstractCharacterTrigger {
public:
    int _delay = 30;
    bool _isReady = true;
    std::string _analMessage;

    void Awake() override { _wfsDelay.emplace(static_cast<double>(_delay)); }

protected:
    void OnTriggerEnterHandler() override;
    void OnTriggerExitHandler() override {}

private:
    Routine Cooldown();
    std::optional<Seconds> _wfsDelay;
};

// Raises its scene events when the player enters and leaves.
class CharaterTriggerEvent : public AbstractCharacterTrigger {
public:
    SceneEvent<> _onTriggerEnter;
    SceneEvent<> _onTriggerExit;

protected:
    void OnTriggerEnterHandler() override { _onTriggerEnter.Invoke(); }
    void OnTriggerExitHandler() override { _onTriggerExit.Invoke(); }
};

// Interacts with its target (an IInteractable) as soon as the player enters.
class TriggerInteraction : public AbstractCharacterTrigger {
public:
    Ref<Object> _targetInteractable;

protected:
    void OnTriggerEnterHandler() override;
    void OnTriggerExitHandler() override {}
};

// Interacts with its target once the player stayed _delay seconds; leaving earlier
// cancels. OnInteractionStart tells an indicator how long the countdown runs.
class TriggerInteractionDelayed : public AbstractCharacterTrigger {
public:
    Ref<Object> _targetInteractable;
    float _delay = 0;
    Event<float> OnInteractionStart;

    void Awake() override { _delaySec.emplace(static_cast<double>(_delay)); }

protected:
    void OnTriggerEnterHandler() override;
    void OnTriggerExitHandler() override;

private:
    Routine Interaction();
    std::optional<Seconds> _delaySec;
    RoutineHandle _routine;
};

} // namespace Korvane
