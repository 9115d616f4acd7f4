#pragma once

#include "engine/async/Behaviour.h"
#include "engine/physics/Collider.h"
#include "world/triggers/AbstractCharacterTrigger.h"

namespace Korvane {

// Switches a volume's collider off for a while after each entry, so the same body is not
// taken again at once (the titan's boarding volume after the player got off).
class TriggerCooldown : public Behaviour {
public:
    Ref<AbstractCharacterTrigger> _trigger;
    Ref<Collider> _collider;
    float delay = -1; // negative: the shared one-second wait

    void StartCooldown();

    void OnEnable() override;
    void OnDisable() override { _subscription.Reset(); }

private:
    Routine Cooldown();
    Subscription _subscription;
};

} // namespace Korvane
