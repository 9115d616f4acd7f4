/*
 * Both components subscribe in Awake through Listen, which ties a source's signal to their Damage
 * method, and drop the subscriptions in OnDestroy.
 */
#include "health/DamageOnTriggerEvent.h"

#include "engine/core/GameObject.h"
#include "health/Health.h"
#include "world/triggers/ITriggerObjectEvent.h"

namespace Korvane {

namespace {

Subscription Listen(const Ref<Object>& source, Component& owner, std::function<void()> damage) {
    // An empty source, or one without the trigger interface, yields an empty subscription and the
    // component simply never hears it.
    auto* trigger = dynamic_cast<ITriggerObjectEvent*>(source.get());
    if (!trigger) return {};
    Event<GameObject*>& event = trigger->OnTriggered();
    return Subscription(event, event.Add(&owner, [damage = std::move(damage)](GameObject*) { damage(); }),
                        source.get());
}

} // namespace

void DamageOnTriggerEvent::Awake() {
    // A Trigger set in the scene wins; the search covers only this object's own components.
    if (!Trigger) {
        if (auto* own = gameObject().GetComponent<ITriggerObjectEvent>())
            Trigger = Ref<Object>(dynamic_cast<Object*>(own));
    }
    _subscription = Listen(Trigger, *this, [this] { Damage(); });
}

void DamageOnTriggerEvent::Damage() {
    // The body may be gone by the time a signal arrives.
    if (_health) _health->ApplyDamage(_damage);
}

void DamageMultyTriggerEvent::Awake() {
    for (const Ref<Object>& trigger : Triggers)
        _subscriptions.push_back(Listen(trigger, *this, [this] { Damage(); }));
}

void DamageMultyTriggerEvent::Damage() {
    if (_health) _health->ApplyDamage(_damage);
}

} // namespace Korvane
