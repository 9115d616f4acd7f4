#pragma once

#include "engine/physics/LayerMask.h"

namespace content {

// The physics layers of the game scene.
inline constexpr int kDefaultLayer = 0;
inline constexpr int kGrabbedLayer = 1;  // what the grab hand carries
inline constexpr int kPlayerLayer = 8;   // the character's capsule
inline constexpr int kRailLayer = 9;     // rail colliders: only the rail probe finds them
inline constexpr int kBoneLayer = 10;    // ragdoll bones of the player's skin
inline constexpr int kPropLayer = 11;    // loose physics props
inline constexpr int kTriggerLayer = 12; // volumes such as the pit's death trigger

// The legal play area's volumes: on layer 4 when on (only the player and props touch it, and
// the grab hand never takes them), on layer 2 when off (nothing touches it).
inline constexpr int kPlayAreaLayer = 4;
inline constexpr int kPlayAreaOffLayer = 2;

// Names the layers and sets which of them collide. Safe to call more than once.
void SetUpLayers();

// What the hover and the ragdoll's ground checks stand on: everything solid but the player.
engine::LayerMask GroundLayers();

} // namespace content
