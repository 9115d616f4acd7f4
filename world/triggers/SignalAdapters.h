#pragma once

// Small components that turn one signal into another.

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "foundation/Korvane.h"
#include "foundation/objects/Signals.h"

#include <vector>

// Switches its own object when an action (IAction) fires: _defaultActive from the start,
// _actionActive after. It stays subscribed while hidden.
class SetActiveOnAction : public engine::Component {
public:
    engine::Ref<engine::Object> Action;
    bool _defaultActive = false;
    bool _actionActive = true;

    void Awake() override;
    void OnDestroy() override { _subscription.Reset(); }

private:
    engine::Subscription _subscription;
};

// Inverts a signal: the source's activation deactivates the target and its deactivation
// activates it.
class CounterActivate : public engine::Component {
public:
    engine::Ref<engine::Object> Source; // activatable and deactivatable
    engine::Ref<engine::Object> Target; // an IActivatableDeactivatable

    void Awake() override;
    void OnDestroy() override {
        _onActivate.Reset();
        _onDeactivate.Reset();
    }

private:
    engine::Subscription _onActivate;
    engine::Subscription _onDeactivate;
};

namespace Korvane {

// Spawns _count templates from the pool, each picked at random, at its own pose when activated,
// then goes back to the pool (or away) 2 s later.
class Spawner : public Behaviour, public IActivatableWithAlt {
public:
    static constexpr float kDespawnDelay = 2;
    std::vector<const Template*> _buildingTemplates;
    Ref<FeedbackPlayer> _onSpawnPlayer;
    int _count = 2;

    Event<>& OnActivate() override { return _onActivate; } // never raised
    void Activate() override;
    void OnDisable() override {
        if (_onSpawnPlayer) _onSpawnPlayer->Reset();
    }

private:
    Event<> _onActivate;
};

// Sends the player to a random spawn point (bound to a scene event).
class TPRandom : public Component {
public:
    void Activate();
};

} // namespace Korvane
