/*
 * Gates hitscan shots by time; a call that comes too early is dropped, not queued.
 */
#include "world/turret/TurretGun.h"

#include "engine/core/Time.h"

namespace Korvane {

void TurretGun::HitStart() {
    const float now = Time::time();
    if (now <= _shotTime) return;
    _shotTime = now + _shootDelay;
    Shoot(_spread);
}

} // namespace Korvane
