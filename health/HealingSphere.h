#pragma once

#include "engine/async/Behaviour.h"
#include "foundation/Korvane.h"

namespace Korvane {

class Health;

// Heals a body every second after a start delay while it is enabled, and heals (or, with
// a value of 0 or below, hurts) it once more when it is destroyed.
class HealingSphere : public Behaviour {
public:
    Ref<Health> _target;
    int _amountPerSec = 0;
    int _healOnDestroy = 0;
    float _startDelaySec = 0;

    void OnEnable() override;
    void OnDisable() override { StopAllRoutines(); }
    void OnDestroy() override;

private:
    Routine HealOverTime();
};

} // namespace Korvane
