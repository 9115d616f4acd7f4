/*
 * Activate passes the object's current position and the scene's settings to the explosion service.
 */
#include "health/ExplosionCaster.h"

#include "health/ExplosionService.h"

namespace Korvane {

void ExplosionCaster::Activate() {
    const Vector3 center = _t ? _t->position() : transform().position();
    ExplosionService::ExplodeInPostiton(center, _radius, _layerMask, _impulse, _damage);
}

} // namespace Korvane
