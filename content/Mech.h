#pragma once

#include "engine/core/Vector.h"

#include <array>

namespace content {

struct MechLayout {
    // The mech spider walks between these points in the open north-west of the level.
    static constexpr std::array<engine::Vector3, 3> kLoop{
        engine::Vector3(-14, 0, 46), engine::Vector3(-6, 0, 46), engine::Vector3(-10, 0, 53)};
    static constexpr int kStompDamage = 5;
};

// Builds the mech spider into the open scene: a body on four stepping legs that wanders
// the loop's points.
void BuildMech();

} // namespace content
