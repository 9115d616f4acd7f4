/*
 * Gives three detectors their penalty for staying outside. Each ProcessExitZone first raises
 * OnExitPlayzone through the base class, then starts a Grace routine, which waits and reads the
 * count again before acting.
 */
#include "world/zones/AvailableZoneDetectorKinds.h"

#include "character/player/CharSpawnPoints.h"
#include "character/player/PlayerTP.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "foundation/time/TimersHelper.h"

#include <fmt/format.h>

namespace Korvane {

void AvailableZoneDetectorDestroy::ProcessExitZone() {
    AvailableZoneDetector::ProcessExitZone();
    StartRoutine(Grace());
}

Routine AvailableZoneDetectorDestroy::Grace() {
    co_await TimersHelper::Wait3;
    // Coming back does not cancel the wait; only the count at its end decides. A body out at 0 s,
    // in at 1 s and out again at 2 s is outside when the first wait ends at 3 s.
    if (ControlZonesCount() <= 0) Object::Destroy(&gameObject());
}

void AvailableZoneDetectorHealth::Awake() {
    if (!_health) _health = Ref<Health>(GetComponent<Health>());
}

void AvailableZoneDetectorHealth::ProcessExitZone() {
    AvailableZoneDetector::ProcessExitZone();
    StartRoutine(Grace());
}

Routine AvailableZoneDetectorHealth::Grace() {
    co_await TimersHelper::Wait3;
    if (ControlZonesCount() <= 0 && _health) _health->KillNow();
}

void AvailableZoneDetectorTP::ProcessExitZone() {
    AvailableZoneDetector::ProcessExitZone();
    StartRoutine(Grace());
}

Routine AvailableZoneDetectorTP::Grace() {
    co_await TimersHelper::Wait1;
    // A kinematic body is left where it is, since other code holds it, as TurretRotation does with
    // a seated character.
    if (ControlZonesCount() > 0 || !_rb || _rb->isKinematic()) co_return;
    Transform* point = CharSpawnPoints::GetRandomPoint();
    if (!point) {
        Log::Warning(fmt::format("AvailableZoneDetectorTP '{}': no spawn point to put the body back at",
                                 gameObject().name()));
        co_return;
    }
    _rb->SetPosition(point->position());
    _rb->SetRotation(point->rotation());
    // Without this the body would keep the speed it had outside, such as that of a fall.
    _rb->SetVelocity(Vector3::zero);
}

} // namespace Korvane
