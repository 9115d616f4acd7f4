#pragma once

#include "engine/physics/Rigidbody.h"
#include "foundation/Korvane.h"
#include "health/Health.h"
#include "world/zones/AvailableZoneDetector.h"

namespace Korvane {

// What happens to a body that stays out of the legal play area after a grace time: each
// drop of the count to 0 or below starts one grace wait, and the body is spared when it
// is back inside by then.

// Destroyed after 3 s outside (stray props).
class AvailableZoneDetectorDestroy : public AvailableZoneDetector {
public:
    void ProcessExitZone() override;

private:
    Routine Grace();
};

// Killed after 3 s outside.
class AvailableZoneDetectorHealth : public AvailableZoneDetector {
public:
    Ref<Health> _health; // its own object's when left empty

    void Awake() override;
    void ProcessExitZone() override;

private:
    Routine Grace();
};

// Put back at a random spawn point, at rest, after 1 s outside (unless kinematic).
class AvailableZoneDetectorTP : public AvailableZoneDetector {
public:
    Ref<Rigidbody> _rb;

    void ProcessExitZone() override;

private:
    Routine Grace();
};

} // namespace Korvane
