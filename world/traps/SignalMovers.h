#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"
#include "world/triggers/IAction.h"

namespace engine {
class ConfigurableJoint;
class FeedbackPlayer;
} // namespace engine

namespace Korvane {

// Drives a joint to its activated target on a signal; it always falls back after the delay.
class SetJointTargetPosOnTrigger : public Behaviour {
public:
    Ref<Object> Trigger; // an IActivatable
    Ref<ConfigurableJoint> _joint;
    Vector3 _activatedPosition;
    Vector3 _deactivatedPosition;
    int _activationDelay = 500;
    bool _defaultState = false;
    bool _currentState = false;
    Ref<FeedbackPlayer> _activatedPlayer;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void SetActivated();
    void SetDeactivated();

private:
    Task<> DelayedReset();
    Subscription _onActivate;
};

// Moves an object out and back on a signal, eased; signals during the move are ignored.
// Every step of the move is raised as the action.
class MoveObjectOnTrigger : public Behaviour, public IAction {
public:
    Ref<Object> Trigger; // an IActivatable
    Ref<Transform> _movingObject;
    Vector3 _activatedPos;
    Vector3 _deactivatedPos;
    float _activationDuration = 0;
    float _deactivationDuration = 0;
    int _activatedDelay = 500;
    bool _isActivated = false;

    Event<>& OnInvoke() override { return _onInvoke; }

    void OnEnable() override;
    void OnDisable() override;
    Task<> Activate();
    void ActivateShortcut();

private:
    Event<> _onInvoke;
    Subscription _onActivate;
};

} // namespace Korvane
