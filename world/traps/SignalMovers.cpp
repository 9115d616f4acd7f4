/*
 * Turns signals from an IActivatable into movement that undoes itself after a delay. Both
 * components subscribe in OnEnable and drop the subscription in OnDisable, so signals count only
 * while they are enabled. SetJointTargetPosOnTrigger retargets a joint at once, and
 * MoveObjectOnTrigger tweens a transform out, waits and tweens it back. Each uses a flag to ignore
 * signals until its own return is done.
 */
#include "world/traps/SignalMovers.h"

#include "engine/async/Waits.h"
#include "engine/core/Transform.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Joint.h"
#include "engine/tween/Tweens.h"
#include "foundation/objects/Signals.h"

namespace Korvane {

namespace {
// Binds `handler` to the OnActivate of `trigger` when it is an activatable.
Subscription BindActivate(const Ref<Object>& trigger, const Object& owner, std::function<void()> handler) {
    auto* activatable = dynamic_cast<IActivatable*>(trigger.get());
    // A missing or unsuitable trigger gives an empty subscription, and the component then just
    // gets no signals.
    if (!activatable) return {};
    Event<>& event = activatable->OnActivate();
    return Subscription(event, event.Add(owner, std::move(handler)), trigger.get());
}
} // namespace

void SetJointTargetPosOnTrigger::Awake() {
    if (_defaultState)
        SetActivated();
    else
        SetDeactivated();
}

void SetJointTargetPosOnTrigger::OnEnable() {
    _onActivate = BindActivate(Trigger, *this, [this] { SetActivated(); });
}

void SetJointTargetPosOnTrigger::OnDisable() {
    _onActivate.Reset();
}

void SetJointTargetPosOnTrigger::SetActivated() {
    // A signal during the active time is dropped, so it neither extends the delay nor starts a
    // second reset.
    if (_currentState) return;
    _currentState = true;
    if (_joint) _joint->SetTargetPosition(_activatedPosition);
    DelayedReset().Forget(this);
    if (_activatedPlayer) _activatedPlayer->Play();
}

void SetJointTargetPosOnTrigger::SetDeactivated() {
    if (_joint) _joint->SetTargetPosition(_deactivatedPosition);
    _currentState = false;
}

Task<> SetJointTargetPosOnTrigger::DelayedReset() {
    co_await Delay(_activationDelay);
    SetDeactivated();
}

void MoveObjectOnTrigger::OnEnable() {
    _onActivate = BindActivate(Trigger, *this, [this] { ActivateShortcut(); });
}

void MoveObjectOnTrigger::OnDisable() {
    _onActivate.Reset();
}

void MoveObjectOnTrigger::ActivateShortcut() {
    Activate().Forget(this);
}

Task<> MoveObjectOnTrigger::Activate() {
    if (_isActivated || !_movingObject) co_return;
    _isActivated = true;
    Transform& moving = *_movingObject;
    // The tween outlives this component when only the component goes.
    Ref<MoveObjectOnTrigger> self(this);
    auto raise = [self] {
        if (self) self->_onInvoke.Invoke();
    };
    co_await Tweens::LocalMove(moving, _activatedPos, _activationDuration)
        .SetEase(Ease::InQuad)
        .SetTarget(moving)
        .OnUpdate(raise)
        .Await();
    co_await Delay(_activatedDelay);
    // The object may have been destroyed during the wait, and `moving` is a plain reference, so
    // the Ref is checked before it is used again.
    if (!_movingObject) co_return;
    co_await Tweens::LocalMove(moving, _deactivatedPos, _deactivationDuration)
        .SetEase(Ease::InQuad)
        .SetTarget(moving)
        .OnUpdate(raise)
        .Await();
    _isActivated = false;
}

} // namespace Korvane
