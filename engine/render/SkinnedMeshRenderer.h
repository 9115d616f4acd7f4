#pragma once

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <vector>

namespace engine {

// Draws a mesh deformed by bone transforms: each vertex follows up to four bones by
// its weights (bone i's matrix times the mesh's bind pose i). A missing bone (none,
// or destroyed) drops out of the weighting; a vertex left with no bone stays with
// this renderer's transform.
class SkinnedMeshRenderer : public Renderer {
public:
    SkinnedMeshRenderer() = default;
    explicit SkinnedMeshRenderer(std::shared_ptr<Mesh> mesh, MaterialPtr material = nullptr);

    RendererKind kind() const override { return RendererKind::SkinnedMesh; }
    const std::shared_ptr<Mesh>& sharedMesh() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }

    const std::vector<Ref<Transform>>& bones() const { return _bones; }
    void SetBones(std::vector<Ref<Transform>> bones) { _bones = std::move(bones); }
    void SetBones(const std::vector<Transform*>& bones);
    Transform* rootBone() const { return _rootBone.get(); }
    void SetRootBone(Transform* bone) { _rootBone = bone; }

    // Binds the mesh's boneNames to transforms of the same names under `skeleton`
    // (the skeleton itself included, depth first; a later namesake wins). Returns how
    // many names found no bone; those slots stay empty.
    int BindBonesByName(Transform& skeleton);

    // The deformed mesh in this renderer's local space (positions and normals).
    void BakeMesh(Mesh& out) const;
    // The deformed vertices in world space (the renderer draws these).
    void SkinToWorld(std::vector<Vector3>& positions, std::vector<Vector3>& normals) const;

    Bounds bounds() const override;

private:
    std::shared_ptr<Mesh> _mesh;
    std::vector<Ref<Transform>> _bones;
    Ref<Transform> _rootBone;
};

} // namespace engine
