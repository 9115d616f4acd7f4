#pragma once

#include "foundation/Korvane.h"
#include "weapons/AbstractHitscan.h"

namespace Korvane {

// Rifles and pistols: the first shot of a press is exact, held shots are spread; never
// two shots closer than the shot delay.
class HitscanWeapon : public AbstractHitscan {
public:
    float _spread = 0;
    float _shotDelay = 0;
    // Game time at or before which the gun does not fire.
    float _shotTime = 0;

    void HitStart() override;
    void HitHold() override;
    void HitEnd() override;

    // The fire gate: true (and the next shot time set) only strictly past the shot time.
    bool PassGate();
};

} // namespace Korvane
