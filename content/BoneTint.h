#pragma once

#include "engine/core/Object.h"

#include <vector>

namespace Korvane {
class RagdollPart;
}

namespace content {

// Gives each ragdoll bone the renderer its damage tint shows on: a shell a little larger
// than the bone's collider, clear until the bone is hurt. The skin's own meshes are not
// used, as the tint rests at a clear colour that would hide them.
void AddBoneTintShells(const std::vector<engine::Ref<Korvane::RagdollPart>>& bones);

// The gradient the tints read, from a hurt bone's red to a scratched one's faint yellow;
// one per game scene, made before any bone is hurt.
void BuildBoneTintColours();

} // namespace content
