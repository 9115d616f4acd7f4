#pragma once

#include "engine/core/Vector.h"

namespace content {

// The twin-gun turret on its tower north-east of the start, over where the bots walk, and
// its refill bay: a crate delivered there adds 150 bullets.
struct TurretLayout {
    static constexpr engine::Vector3 kTower{18, 0, 16};
    static constexpr float kTowerHeight = 5;
    // The seat volume at the tower's foot (south side) and where a dismount puts the character.
    static constexpr engine::Vector3 kSeatVolume{18, 1, 13};
    static constexpr engine::Vector3 kReturnPlace{15.5f, 1, 13};
    static constexpr engine::Vector3 kRefillBay{22, 0, 12};
    static constexpr engine::Vector3 kAmmoCrate{22, 0.6f, 9};
    static constexpr const char* kAmmoCrateId = "ammo";
};

// Builds the turret, its interface on `hudCanvas`'s screen and its refill bay.
void BuildTurret();

} // namespace content
