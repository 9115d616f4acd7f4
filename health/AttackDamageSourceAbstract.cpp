/*
 * Deals area damage around a point, either as one blast of whole points or as a coroutine that
 * spreads a per-second amount over frames.
 */
#include "health/AttackDamageSourceAbstract.h"

#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "health/ExplosionService.h"

namespace Korvane {

void AttackDamageSourceAbstract::ProcessDamageScaled(float scale) {
    // The fraction is dropped: 15 damage at scale 0.5 gives 7.
    ProcessDamage(TruncToInt(static_cast<float>(_damage) * scale));
}

void AttackDamageSourceSphere::Blast(int damage) {
    const Vector3 center = _t ? _t->position() : transform().position();
    ExplosionService::ExplodeInPostitonNoFalloff(center, _radius, _layerMask, _impulse, damage);
}

void AttackDamageSourceSphere::AutoProcessDamageStart() {
    // A second start replaces the running loop; two at once would double the damage.
    if (_routine) StopRoutine(_routine);
    _routine = StartRoutine(DamageEveryFrame());
}

void AttackDamageSourceSphere::AutoProcessDamageStop() {
    if (_routine) StopRoutine(_routine);
    _routine = {};
}

Routine AttackDamageSourceSphere::DamageEveryFrame() {
    while (true) {
        // Read again each frame, so the sphere follows a moving transform. At 60 frames a second,
        // 30 damage is 0.5 a frame.
        const Vector3 center = _t ? _t->position() : transform().position();
        ExplosionService::ExplodeInPostitonNoFalloff(center, _radius, _layerMask, _impulse,
                                                     Time::deltaTime() * static_cast<float>(_damage), _carry);
        co_await NextFrame{};
    }
}

} // namespace Korvane
