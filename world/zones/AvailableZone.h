#pragma once

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

// One volume of the legal play area (its object carries a trigger collider). Enabled it
// sits on layer 4, which bodies with detectors touch; disabled on layer 2, which they do
// not. Each solid collider of a detector's body counts separately.
class AvailableZone : public engine::Component {
public:
    static constexpr int kEnabledLayer = 4;
    static constexpr int kDisabledLayer = 2;

    void EnableZone();
    void DisableZone();

    void OnTriggerEnter(engine::Collider& other) override { Count(other, +1); }
    void OnTriggerExit(engine::Collider& other) override { Count(other, -1); }

private:
    static void Count(engine::Collider& other, int change);
};
