/*
 * Both classes share Match to find the id, report the object that carries it, and then close their
 * own collider through Pause if a cooldown is set. Awake must have run before a Pause, because it
 * fills the _delay that Pause waits on.
 */
#include "world/triggers/TriggerObjectById.h"

#include "engine/core/GameObject.h"
#include "foundation/data/AnalyticsSender.h"

#include <algorithm>

using namespace engine;

namespace {

// The TriggerId above `object` whose id is one of `keys`, if any.
TriggerId* Match(const GameObject& object, const std::vector<std::string>& keys) {
    auto* id = object.GetComponentInParent<TriggerId>();
    if (!id) return nullptr;
    // Only the id found first is compared; a matching one higher up is not tried.
    return std::find(keys.begin(), keys.end(), id->Id) != keys.end() ? id : nullptr;
}

} // namespace

void TriggerObjectById::OnTriggerEnter(Collider& other) {
    TriggerId* id = Match(other.gameObject(), _keys);
    if (!id) return;
    // Listeners get the object holding the id, which may be a parent of the collider's. They run
    // before the collider closes.
    _onTriggered.Invoke(&id->gameObject());
    if (_triggerCooldown > 0) StartRoutine(Pause());
}

Routine TriggerObjectById::Pause() {
    if (_trigger) _trigger->SetEnabled(false);
    co_await *_delay;
    if (_trigger) _trigger->SetEnabled(true);
}

namespace Korvane {

void TriggerCollisionById::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject) return;
    TriggerId* id = Match(*collision.gameObject, _keys);
    if (!id) return;
    Network::AnalyticsSender::SendEvent("TriggerWithCollision_" +
                                        Network::AnalyticsSender::RemoveSpaces(id->gameObject().name()));
    _onTriggered.Invoke(&id->gameObject());
    // A cooldown of 0 or less never closes the collider.
    if (_triggerCooldown > 0) StartRoutine(Pause());
}

Routine TriggerCollisionById::Pause() {
    if (_collider) _collider->SetEnabled(false);
    co_await *_delay;
    if (_collider) _collider->SetEnabled(true);
}

} // namespace Korvane
