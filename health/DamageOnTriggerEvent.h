#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

#include <vector>

namespace Korvane {

class Health;

// Damages a body each time a trigger signal fires (an id volume, a collision by id).
// The source is any object that implements ITriggerObjectEvent.
class DamageOnTriggerEvent : public Component {
public:
    Ref<Object> Trigger;
    Ref<Health> _health;
    int _damage = 0;

    // An empty Trigger is filled from its own object, as the editor would.
    void Awake() override;
    void OnDestroy() override { _subscription.Reset(); }
    // The same damage, for scene events.
    void Damage();

private:
    Subscription _subscription;
};

// The same for several trigger signals.
class DamageMultyTriggerEvent : public Component {
public:
    std::vector<Ref<Object>> Triggers;
    Ref<Health> _health;
    int _damage = 0;

    void Awake() override;
    void OnDestroy() override { _subscriptions.clear(); }
    void Damage();

private:
    std::vector<Subscription> _subscriptions;
};

} // namespace Korvane
