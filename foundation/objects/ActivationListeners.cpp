/*
 * Connects activation signals to effects: pooled despawn, feedback playback, an IK solver's
 * enabled state, template instantiation and a delayed scene event. The listeners take a plain
 * object reference, cast it to the signal interface in Awake and subscribe a lambda that calls
 * their own method. Those lambdas capture the component, so each subscription is kept in a field
 * and reset in OnDestroy. The delayed event has no source and runs from a detached task started in
 * Start.
 */
#include "foundation/objects/ActivationListeners.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/pool/Pool.h"

#include <fmt/format.h>

namespace Korvane {

void ActivatableDespawn::Awake() {
    if (!_despawnObject) _despawnObject = Ref<GameObject>(&gameObject());
}

void ActivatableDespawn::Activate() {
    // An object reference that is empty or has expired makes activation do nothing.
    if (_despawnObject) Pool::Despawn(*_despawnObject, _delay);
}

void PlayOnActivate::PlayFB() {
    if (_player) _player->Play();
}

void PlayOnActivate::StopFB() {
    if (!_player) return;
    // Stop comes before Reset, so the values are restored only once the sequence no longer drives
    // them.
    _player->Stop();
    _player->Reset();
}

// Both sources are optional and handled independently: an empty one is skipped silently, while one
// of the wrong type is logged and leaves only its own half unconnected.
void PlayOnActivate::Awake() {
    if (Activatable) {
        auto* source = dynamic_cast<IActivatable*>(Activatable.get());
        if (!source) {
            Log::Error(fmt::format("PlayOnActivate on '{}': its Activatable is not an IActivatable", name()));
        } else {
            _onActivate = Subscription(source->OnActivate(), source->OnActivate().Add([this] { PlayFB(); }),
                                       Activatable.get());
        }
    }
    if (Deactivatable) {
        auto* source = dynamic_cast<IDeactivatable*>(Deactivatable.get());
        if (!source) {
            Log::Error(
                fmt::format("PlayOnActivate on '{}': its Deactivatable is not an IDeactivatable", name()));
        } else {
            _onDeactivate =
                Subscription(source->OnDeactivate(), source->OnDeactivate().Add([this] { StopFB(); }),
                             Deactivatable.get());
        }
    }
}

// The sources were expected to outlive the listener; when they do not, nothing may
// call into a destroyed listener.
void PlayOnActivate::OnDestroy() {
    _onActivate.Reset();
    _onDeactivate.Reset();
}

void ActivateDeactivateIKWith::Activate() {
    if (_targetIK) _targetIK->SetEnabled(true);
}

void ActivateDeactivateIKWith::Deactivate() {
    if (_targetIK) _targetIK->SetEnabled(false);
}

void ActivateDeactivateIKWith::Awake() {
    // Anything else than a source that both activates and deactivates counts as none.
    if (auto* source = dynamic_cast<IActivatableDeactivatable*>(ActivateDeactivateWith.get())) {
        Object* host = ActivateDeactivateWith.get();
        _onActivate =
            Subscription(source->OnActivate(), source->OnActivate().Add([this] { Activate(); }), host);
        _onDeactivate =
            Subscription(source->OnDeactivate(), source->OnDeactivate().Add([this] { Deactivate(); }), host);
    }
    // The default state is applied even without a usable source, and it overrides whatever enabled
    // state the solver had before.
    if (_defaultState) {
        Activate();
    } else {
        Deactivate();
    }
}

void ActivateDeactivateIKWith::OnDestroy() {
    _onActivate.Reset();
    _onDeactivate.Reset();
}

void InstantiateOnActivate::Instantiate() {
    if (_template) World::Current().Instantiate(*_template);
}

void InstantiateOnActivate::Awake() {
    // The cast also yields null for an empty reference, so here a missing source is logged as an
    // error too, unlike in PlayOnActivate.
    auto* source = dynamic_cast<IActivatable*>(Activatable.get());
    if (!source) {
        Log::Error(fmt::format("InstantiateOnActivate on '{}': its source is not an IActivatable", name()));
        return;
    }
    _subscription = Subscription(source->OnActivate(), source->OnActivate().Add([this] { Instantiate(); }),
                                 Activatable.get());
}

void InstantiateOnActivate::OnDestroy() {
    _subscription.Reset();
}

} // namespace Korvane

using namespace engine;

namespace {
// Real time, so that a world freeze or a time-scale change does not stretch it. The
// wait is not bound to the component; the event goes with the component, though.
Task<> RaiseAfter(int delayMs, Ref<DelayedEventOnStart> owner) {
    co_await Delay(delayMs, DelayType::Realtime);
    // The component may be destroyed during the wait, so the reference is tested again before its
    // event is touched.
    if (owner) owner->_event.Invoke();
}
} // namespace

void DelayedEventOnStart::Start() {
    RaiseAfter(_delayMs, Ref<DelayedEventOnStart>(this)).Forget();
}
