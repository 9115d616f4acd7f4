/*
 * Gates press and hold alike by one shot time, so tapping cannot outpace holding.
 */
#include "weapons/HitscanShotgun.h"

#include "engine/core/Time.h"

namespace Korvane {

void HitscanShotgun::Blast() {
    const float now = static_cast<float>(Time::time());
    if (now <= _shotTime) return;
    _shotTime = now + _shotDelay;
    ShootFragments(_spread, _fragments);
}

} // namespace Korvane
