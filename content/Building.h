#pragma once

namespace content {

// The buildable pieces and the buildable bot (templates named in data/items/Props.json).
void RegisterBuilding();
// Build mode in the game scene: the magnet registry, the build aim point, the build camera,
// the build interface and the tool; after the player and the picker.
void BuildBuildingTool();
// The foundation pad: a static magnet set in the level.
void BuildFoundationPad();

// Where the foundation pad lies, and its size (x, z).
inline constexpr float kPadX = 12, kPadZ = -8, kPadSize = 6;

} // namespace content
