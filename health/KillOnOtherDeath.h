#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

namespace Korvane {

class Health;

// Kills its own body when another one dies.
class KillOnOtherDeath : public Component {
public:
    Ref<Health> _otherHealth;
    Ref<Health> _selfHealth;

    void Awake() override;
    void OnDestroy() override { _subscription.Reset(); }

private:
    Subscription _subscription;
};

} // namespace Korvane
