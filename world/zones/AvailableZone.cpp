#include "world/zones/AvailableZone.h"

#include "engine/core/GameObject.h"
#include "world/zones/AvailableZoneDetector.h"

using namespace engine;

void AvailableZone::EnableZone() {
    gameObject().SetLayer(kEnabledLayer);
}

void AvailableZone::DisableZone() {
    gameObject().SetLayer(kDisabledLayer);
}

void AvailableZone::Count(Collider& other, int change) {
    if (other.isTrigger()) return;
    auto* detector = other.GetComponentInParent<AvailableZoneDetector>();
    if (!detector) return;
    // Not clamped: more leaves than entries go below 0, and 0 or less is outside.
    detector->SetControlZonesCount(detector->ControlZonesCount() + change);
}
