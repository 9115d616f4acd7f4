#pragma once

#include "engine/core/Vector.h"

namespace content {

inline constexpr const char* kBlackHoleTemplate = "BlackHole";

// Where the traps and props stand: the walkway on the arena's west side with its saw and
// mace, the fan between it and the wall, the trampoline east of it, the black hole pad and
// the lift.
struct TrapsLayout {
    // The walkway runs north along x = kWalkwayX from kWalkwayStartZ to kWalkwayEndZ.
    static constexpr float kWalkwayX = -25, kWalkwayStartZ = -8, kWalkwayEndZ = 4;
    static constexpr engine::Vector3 kSaw{-25, 0.5f, -5};
    static constexpr float kSawTravel = 1.2f;
    static constexpr engine::Vector3 kMacePivot{-25, 3.2f, 1};
    static constexpr engine::Vector3 kTrampoline{-20, 0, 6};
    // By the west wall, off the bots' ways: a bot walking into the column is held up in it.
    static constexpr engine::Vector3 kFan{-28, 0, -1};
    static constexpr engine::Vector3 kBlackHolePad{-18, 0, -12};
    static constexpr engine::Vector3 kBlackHoleSpawn{-12, 1.5f, -12};
    static constexpr engine::Vector3 kLift{-27, 0.15f, 12};
    static constexpr engine::Vector3 kLiftPad{-24, 0, 12};
    static constexpr float kLiftRise = 3;
    static constexpr int kSawDamage = 10;
};

void RegisterTraps();
// Builds the traps into the open scene.
void BuildTraps();

} // namespace content
