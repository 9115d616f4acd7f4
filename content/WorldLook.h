#pragma once

#include "engine/render/Material.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace content {

// The world's light and air: a blue sky ambient over a warm ground bounce, the sky's
// gradient and the fog toward the horizon (the render settings of the current world).
void ApplyWorldLook();

// Procedural detail, made here at start-up (no image files): a tiled grid for floors and
// platforms, weathered panels for walls. Both tile seamlessly and are mapped in world
// space, so neighbouring boxes line up. The grid has `cells` cells a side inside a
// darker border.
std::shared_ptr<engine::Texture> MakeGridTexture(int size, int cells);
std::shared_ptr<engine::Texture> MakePanelTexture(int size);

// Gives the level's ground, wall and stone materials their surface detail.
void DressSurfaces(const engine::MaterialPtr& ground, const engine::MaterialPtr& wall,
                   const engine::MaterialPtr& stone);

// The floor's visible top as one mesh over [minX, maxX] x [minZ, maxZ] at y = 0 with the
// rectangle [holeMinX, holeMaxX] x [holeMinZ, holeMaxZ] left open, every vertex shared by
// its neighbouring cells (separate tiles leave specks along their seams).
engine::GameObject& BuildFloorSurface(engine::Transform& parent, float minX, float maxX, float minZ,
                                      float maxZ, float holeMinX, float holeMaxX, float holeMinZ,
                                      float holeMaxZ, const engine::MaterialPtr& material);

} // namespace content
