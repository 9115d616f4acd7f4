/*
 * Deforms a mesh on the CPU from its bones' current world transforms. Slot i of the bone list
 * pairs with bind pose i and with bone index i in the vertex weights, so both ways of binding keep
 * slot order. Skinning gives world-space vertices; baking runs the same skinning and then takes
 * the result back into local space.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/GameObject.h"

#include <functional>
#include <unordered_map>

namespace engine {

SkinnedMeshRenderer::SkinnedMeshRenderer(std::shared_ptr<Mesh> mesh, MaterialPtr material)
    : _mesh(std::move(mesh)) {
    if (material) SetSharedMaterial(std::move(material));
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    _bones.clear();
    _bones.reserve(bones.size());
    // Null entries keep their slot; dropping them would shift later bones onto the wrong bind
    // poses and weights.
    for (Transform* bone : bones)
        _bones.emplace_back(bone);
}

int SkinnedMeshRenderer::BindBonesByName(Transform& skeleton) {
    // Without a mesh there are no names to match, so 0 is returned and the bones stay as they
    // were.
    if (!_mesh) return 0;
    std::unordered_map<std::string, Transform*> byName;
    std::function<void(Transform&)> walk = [&](Transform& node) {
        byName[node.gameObject().name()] = &node;
        for (Transform* child : node.children())
            walk(*child);
    };
    walk(skeleton);
    int missing = 0;
    // Earlier bindings are dropped. Each name gets a slot, so an unmatched one leaves a gap and
    // doesn't move the bones after it.
    _bones.assign(_mesh->boneNames.size(), Ref<Transform>());
    for (size_t i = 0; i < _mesh->boneNames.size(); ++i) {
        auto found = byName.find(_mesh->boneNames[i]);
        if (found == byName.end()) {
            ++missing;
            continue;
        }
        _bones[i] = found->second;
    }
    return missing;
}

void SkinnedMeshRenderer::SkinToWorld(std::vector<Vector3>& positions, std::vector<Vector3>& normals) const {
    positions.clear();
    normals.clear();
    if (!_mesh) return;
    const Mesh& mesh = *_mesh;
    Matrix4x4 own = transform().localToWorldMatrix();
    // One skinning matrix per bone; a missing bone has none.
    std::vector<Matrix4x4> skin(_bones.size());
    std::vector<bool> valid(_bones.size(), false);
    for (size_t i = 0; i < _bones.size(); ++i) {
        Transform* bone = _bones[i].get();
        if (!bone) continue;
        // The bind pose applies first, taking a vertex from mesh space to the bone's space; the
        // bone's matrix then takes it to the world. A bone past the end of the bind poses uses
        // identity.
        Matrix4x4 bind = i < mesh.bindposes.size() ? mesh.bindposes[i] : Matrix4x4::identity;
        skin[i] = bone->localToWorldMatrix() * bind;
        valid[i] = true;
    }
    const bool hasNormals = mesh.normals.size() == mesh.vertices.size();
    const bool hasWeights = mesh.boneWeights.size() == mesh.vertices.size();
    positions.resize(mesh.vertices.size());
    normals.resize(mesh.vertices.size());
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        const Vector3& p = mesh.vertices[v];
        Vector3 n = hasNormals ? mesh.normals[v] : Vector3::up;
        Vector3 sumP, sumN;
        float total = 0;
        if (hasWeights) {
            const BoneWeight& w = mesh.boneWeights[v];
            const int index[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
            const float weight[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
            for (int k = 0; k < 4; ++k) {
                if (weight[k] <= 0 || index[k] < 0 || static_cast<size_t>(index[k]) >= skin.size()) continue;
                if (!valid[static_cast<size_t>(index[k])]) continue;
                const Matrix4x4& m = skin[static_cast<size_t>(index[k])];
                sumP += m.MultiplyPoint3x4(p) * weight[k];
                sumN += m.MultiplyVector(n) * weight[k];
                // Sums just the weights that took part. With weights 0.5, 0.3 and 0.2 and the last
                // bone missing, total is 0.8; dividing by it below keeps the vertex from being
                // pulled towards the world origin.
                total += weight[k];
            }
        }
        // Also covers a mesh without weights, and keeps the division below away from a total near
        // zero.
        if (total <= 1e-6f) {
            positions[v] = own.MultiplyPoint3x4(p);
            normals[v] = own.MultiplyVector(n).Normalized();
        } else {
            positions[v] = sumP / total;
            normals[v] = sumN.Normalized();
        }
    }
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    // Emptied before the source is read, so `out` must not be the shared mesh itself; with no mesh
    // it stays empty.
    out.Clear();
    if (!_mesh) return;
    std::vector<Vector3> positions, normals;
    SkinToWorld(positions, normals);
    Matrix4x4 toLocal = transform().worldToLocalMatrix();
    for (Vector3& p : positions)
        p = toLocal.MultiplyPoint3x4(p);
    for (Vector3& n : normals)
        n = toLocal.MultiplyVector(n).Normalized();
    out.vertices = std::move(positions);
    out.normals = std::move(normals);
    out.uv = _mesh->uv;
    out.colors = _mesh->colors;
    out.triangles = _mesh->triangles;
    out.UploadMeshData();
}

Bounds SkinnedMeshRenderer::bounds() const {
    if (!_mesh) return Bounds(transform().position(), Vector3::zero);
    // The bones' positions, padded by the mesh's own size: cheap and never too small
    // for a mesh that stays near its bones.
    bool any = false;
    Bounds result;
    for (const auto& bone : _bones) {
        if (!bone) continue;
        if (!any) {
            result = Bounds(bone->position(), Vector3::zero);
            any = true;
        } else {
            result.Encapsulate(bone->position());
        }
    }
    Bounds meshBounds = TransformBounds(_mesh->bounds(), transform().localToWorldMatrix());
    if (!any) return meshBounds;
    // Half the box's diagonal, so the padding doesn't depend on direction: extents (1, 2, 2) give
    // 3.
    float pad = meshBounds.extents.Magnitude();
    result.Expand(pad * 2);
    return result;
}

} // namespace engine
