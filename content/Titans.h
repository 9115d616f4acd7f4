#pragma once

#include "engine/core/Vector.h"

namespace content {

// The titan bay in the north-east of the level: a walking titan and a flying one, each
// boarded by walking into the lit pad at its feet and left with Exit.
struct TitansLayout {
    // Where each titan stands as the level loads (on the ground), facing south.
    static constexpr engine::Vector3 kWalker{15, 0, 42};
    static constexpr engine::Vector3 kFlyer{22, 0, 46};
    // The boarding pad in front of a titan and the exit point beside it, in the titan's axes
    // (it faces south, so "in front" is toward the start).
    static constexpr engine::Vector3 kBoardingPad{0, 1, 3.2f};
    static constexpr engine::Vector3 kExitPoint{-3.6f, 1, 0};
    // The slam from the air and the ground hover.
    static constexpr float kSlamRadius = 8;
    static constexpr int kSlamDamage = 3000;
    // Every bone of a body it catches takes this push, as the titan's punches give: 500 threw a
    // 1.8 kg forearm off at 270 m/s and a whole 60 kg dummy at about 90 m/s, out of the level.
    static constexpr float kSlamImpulse = 60;
    static constexpr float kGroundHover = 0.4f;
    static constexpr float kRaisedHover = 4.5f;
    static constexpr int kPhysicsLayer = 16;
};

// Builds the two titans, their boarding pads and their follow cameras into the open scene.
void BuildTitans();

} // namespace content
