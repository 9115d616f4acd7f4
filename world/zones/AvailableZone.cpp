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
    // A body being switched off leaves every volume it touched: that is no exit from the
    // play area (its detector, switched off with it, counts nothing).
    if (!detector || !detector->isActiveAndEnabled()) return;
    // Not clamped: more leaves than entries go below 0, and 0 or less is outside.
    detector->SetControlZonesCount(detector->ControlZonesCount() + change);
}
