#pragma once

#include "engine/core/Vector.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
class FeedbackPlayer;
class GameObject;
class Transform;
} // namespace engine

// What the guns, the launchers and their rounds are built from, so that they share one way
// of laying their meshes along the barrel and of showing a shot.
namespace content {

// A part of a mesh along the barrel (local +Z): a box, or a cylinder laid along Z. `size` is
// the width, height and length either way.
engine::GameObject& MeshPart(engine::Transform& parent, engine::PrimitiveType shape, const char* name,
                             const engine::Vector3& at, const engine::Vector3& size,
                             const engine::MaterialPtr& material);
// A feedback sequence on its own child object.
engine::FeedbackPlayer& FeedbackChild(engine::Transform& parent, const char* name);
// A bright ball of `scale`, hidden until `player` plays and shown for `seconds` from there on.
void AddFlash(engine::FeedbackPlayer& player, const engine::MaterialPtr& material,
              const engine::Vector3& scale, float seconds);

} // namespace content
