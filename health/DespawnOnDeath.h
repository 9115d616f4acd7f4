#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

namespace Korvane {

class Health;

// Returns its object to the pool a while after its body dies.
class DespawnOnDeath : public Component {
public:
    Ref<Health> _health;
    float _delay = 0;

    void Awake() override;
    void OnDestroy() override { _subscription.Reset(); }

private:
    Subscription _subscription;
};

} // namespace Korvane
