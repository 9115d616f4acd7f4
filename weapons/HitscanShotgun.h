#pragma once

#include "foundation/Korvane.h"
#include "weapons/AbstractHitscan.h"

namespace Korvane {

// A blast of immediate fragments on every press and, while held, after the shot delay.
class HitscanShotgun : public AbstractHitscan {
public:
    float _shotDelay = 0;
    float _shotTime = 0;
    float _spread = 0.2f;
    int _fragments = 5;

    void HitStart() override { Blast(); }
    void HitHold() override { Blast(); }

private:
    void Blast();
};

} // namespace Korvane
