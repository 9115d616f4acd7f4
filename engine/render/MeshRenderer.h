#pragma once

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <string_view>

namespace engine {

class GameObject;
class Transform;

// Draws a mesh at its object's transform. Every material slot draws the whole mesh
// (a second slot draws it again over the first, as an extra pass).
class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Mesh> mesh, MaterialPtr material = nullptr);

    RendererKind kind() const override { return RendererKind::Mesh; }
    const std::shared_ptr<Mesh>& mesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }
    Bounds bounds() const override;

private:
    std::shared_ptr<Mesh> _mesh;
    // The world box as of the transform version and local box it was worked out for:
    // most renderers stand still, and cameras and shadows ask every frame.
    mutable Bounds _worldBounds;
    mutable Bounds _boundsFrom;
    mutable const Mesh* _boundsMesh = nullptr;
    mutable uint32_t _boundsVersion = 0;
};

// A new object with a MeshRenderer drawing the shared primitive mesh (no collider:
// the physics layer adds its own).
GameObject& CreatePrimitive(PrimitiveType type, std::string_view name = {}, Transform* parent = nullptr,
                            MaterialPtr material = nullptr);

} // namespace engine
