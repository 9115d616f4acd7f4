#pragma once

#include "engine/core/Vector.h"

namespace content {

// The twin-gun turret on its tower at the arena's east side, over where the bots roam and
// the traps wait, and its refill bay: a crate delivered there adds 150 bullets.
struct TurretLayout {
    static constexpr engine::Vector3 kTower{-16, 0, 3};
    static constexpr float kTowerHeight = 5;
    // The seat volume at the tower's foot (south side) and where a dismount puts the character:
    // east of the seat, clear of the fan's column to the west.
    static constexpr engine::Vector3 kSeatVolume{-16, 1, 0};
    static constexpr engine::Vector3 kReturnPlace{-13.5f, 1, 0};
    // The bay south-west of the tower, between the fan and the teleport pad; the crate waits
    // south of it.
    static constexpr engine::Vector3 kRefillBay{-19, 0, -5.5f};
    static constexpr engine::Vector3 kAmmoCrate{-19, 0.6f, -9};
    static constexpr const char* kAmmoCrateId = "ammo";
};

// Builds the turret, its interface on `hudCanvas`'s screen and its refill bay.
void BuildTurret();

} // namespace content
