/*
 * These components subscribe in Awake or act when called. SetActiveOnAction and CounterActivate
 * cast their plain object references to the interface they need, and a reference that doesn't fit
 * leaves them without a subscription. Spawner and TPRandom hold no subscription: their Activate
 * does the work directly.
 */
#include "world/triggers/SignalAdapters.h"

#include "character/player/PlayerTP.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/pool/Pool.h"
#include "world/triggers/IAction.h"

using namespace engine;

void SetActiveOnAction::Awake() {
    if (auto* action = dynamic_cast<IAction*>(Action.get())) {
        _subscription = Subscription(
            action->OnInvoke(),
            action->OnInvoke().Add(this, [this] { gameObject().SetActive(_actionActive); }), Action.get());
    }
    // Applied even when Action is unset or no IAction, so the starting state never depends on the
    // wiring.
    gameObject().SetActive(_defaultActive);
}

namespace {
Korvane::IActivatableDeactivatable* TargetOf(const Ref<Object>& target) {
    return dynamic_cast<Korvane::IActivatableDeactivatable*>(target.get());
}
} // namespace

void CounterActivate::Awake() {
    // The two casts are independent: a source with just one of the interfaces has just that signal
    // inverted.
    if (auto* source = dynamic_cast<Korvane::IActivatable*>(Source.get())) {
        Event<>& event = source->OnActivate();
        _onActivate = Subscription(event,
                                   event.Add(this,
                                             [this] {
                                                 // The target is looked up when the signal arrives,
                                                 // so one that is gone by then is skipped.
                                                 if (auto* target = TargetOf(Target)) target->Deactivate();
                                             }),
                                   Source.get());
    }
    if (auto* source = dynamic_cast<Korvane::IDeactivatable*>(Source.get())) {
        Event<>& event = source->OnDeactivate();
        _onDeactivate = Subscription(event,
                                     event.Add(this,
                                               [this] {
                                                   if (auto* target = TargetOf(Target)) target->Activate();
                                               }),
                                     Source.get());
    }
}

namespace Korvane {

void Spawner::Activate() {
    if (_onSpawnPlayer) _onSpawnPlayer->Play();
    if (!_buildingTemplates.empty()) {
        const Vector3 position = transform().position();
        const Quaternion rotation = transform().rotation();
        for (int i = 0; i < _count; ++i) {
            // The upper bound is excluded: with 3 templates the index is 0, 1 or 2. An empty list
            // must not get here, hence the check above.
            const Template* pick = _buildingTemplates[static_cast<size_t>(
                Random::Range(0, static_cast<int>(_buildingTemplates.size())))];
            // An empty entry still uses up its turn, so fewer than _count objects can appear.
            if (pick) Pool::Spawn(*pick, position, rotation);
        }
    }
    // Runs with no templates too, so an activated spawner goes away either way.
    Pool::Despawn(gameObject(), kDespawnDelay);
}

void TPRandom::Activate() {
    if (PlayerTP* tp = PlayerTP::Instance()) tp->RandomTP();
}

} // namespace Korvane
