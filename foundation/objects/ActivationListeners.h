#pragma once

// Generic components that listen to an activation signal source.

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/ik/IKSolver.h"
#include "foundation/Korvane.h"
#include "foundation/objects/Signals.h"

namespace Korvane {

// Returns its object (or another) to the object pool after a delay when activated.
class ActivatableDespawn : public Component, public IActivatable {
public:
    Ref<GameObject> _despawnObject; // its own object when left empty
    float _delay = 0;

    void Activate() override;
    Event<>& OnActivate() override { return _onActivate; } // never raised by this component
    void Awake() override;

private:
    Event<> _onActivate;
};

// Plays a feedback sequence when its source activates and stops it (restoring what it
// changed) when its other source deactivates.
class PlayOnActivate : public Component {
public:
    Ref<Object> Activatable;   // an IActivatable, or none
    Ref<Object> Deactivatable; // an IDeactivatable, or none
    Ref<FeedbackPlayer> _player;

    void PlayFB();
    void StopFB();
    void Awake() override;
    void OnDestroy() override;

private:
    Subscription _onActivate;
    Subscription _onDeactivate;
};

// Switches an IK solver on and off with a source's activation and deactivation.
class ActivateDeactivateIKWith : public Component {
public:
    Ref<Object> ActivateDeactivateWith; // an IActivatableDeactivatable, or none
    Ref<IKSolver> _targetIK;
    bool _defaultState = false;

    void Activate();
    void Deactivate();
    void Awake() override;
    void OnDestroy() override;

private:
    Subscription _onActivate;
    Subscription _onDeactivate;
};

// Instantiates its template, at the template's own pose and without a parent, each
// time its source is activated.
class InstantiateOnActivate : public Component {
public:
    Ref<Object> Activatable; // must implement IActivatable
    const Template* _template = nullptr;

    void Instantiate();
    void Awake() override;
    void OnDestroy() override;

private:
    Subscription _subscription;
};

} // namespace Korvane

// Raises its scene event once, a fixed time of real time after it starts.
class DelayedEventOnStart : public engine::Component {
public:
    int _delayMs = 0;
    engine::SceneEvent<> _event;

    void Start() override;
};
