#pragma once

#include "weapons/AbstractHitscan.h"

namespace Korvane {

// One of the turret's guns: a hitscan shot with spread, at most one per its own delay.
class TurretGun : public AbstractHitscan {
public:
    float _spread = 0;
    float _shootDelay = 0;
    float _shotTime = 0;

    void HitStart() override;
};

} // namespace Korvane
