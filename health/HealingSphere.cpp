/*
 * Each enable starts a coroutine that waits out the start delay, then heals the target once a
 * second until the target is gone.
 */
#include "health/HealingSphere.h"

#include "engine/core/Mathf.h"
#include "foundation/time/TimersHelper.h"
#include "health/Health.h"

namespace Korvane {

void HealingSphere::OnEnable() {
    StartRoutine(HealOverTime());
}

Routine HealingSphere::HealOverTime() {
    co_await engine::Seconds(_startDelaySec);
    while (true) {
        co_await TimersHelper::Wait1;
        Health* target = _target.get();
        if (!target) co_return;
        target->Heal(_amountPerSec);
    }
}

void HealingSphere::OnDestroy() {
    Health* target = _target.get();
    if (!target) return;
    if (_healOnDestroy > 0) {
        target->Heal(_healOnDestroy);
    } else {
        // A value of -30 becomes a hit of 30 points; 0 lands as a hit of 0.
        target->ApplyDamage(SatSub(0, _healOnDestroy));
    }
}

} // namespace Korvane
