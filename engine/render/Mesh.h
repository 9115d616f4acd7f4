#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Up to four bones moving one vertex; weights sum to 1.
struct BoneWeight {
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
};

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

// Triangles over vertex arrays. Front faces wind clockwise seen from outside (with our
// left-handed axes, Cross(b - a, c - a) points out of the front face).
class Mesh : public std::enable_shared_from_this<Mesh> {
public:
    Mesh();
    explicit Mesh(std::string_view name);

    static std::shared_ptr<Mesh> Create(std::string_view name = "Mesh") {
        return std::make_shared<Mesh>(name);
    }
    // A new mesh of the primitive's shape: cube 1 x 1 x 1, sphere of diameter 1,
    // capsule and cylinder 2 high with radius 0.5 along Y, plane 10 x 10 facing up,
    // quad 1 x 1 facing -Z, all centred on the origin.
    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);
    // One shared mesh per primitive type (do not edit it).
    static const std::shared_ptr<Mesh>& Primitive(PrimitiveType type);

    const std::string& name() const { return _name; }
    void SetName(std::string_view name) { _name = name; }

    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color32> colors;
    std::vector<uint32_t> triangles;
    // Skinning: one weight per vertex, a bind pose per bone (the bone's world-to-local
    // matrix at bind time, relative to the mesh) and optional bone names for binding
    // the mesh to another skeleton by name.
    std::vector<BoneWeight> boneWeights;
    std::vector<Matrix4x4> bindposes;
    std::vector<std::string> boneNames;

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    const Bounds& bounds() const { return _bounds; }
    void SetBounds(const Bounds& bounds) { _bounds = bounds; }

    void RecalculateNormals();
    void RecalculateBounds();
    void Clear();
    // Call after editing the arrays: recomputes the bounds and makes the renderer
    // upload the mesh again.
    void UploadMeshData() {
        RecalculateBounds();
        MarkChanged();
    }
    void MarkChanged() { ++_version; }
    uint64_t version() const { return _version; }
    uint64_t uid() const { return _uid; }

private:
    std::string _name;
    Bounds _bounds;
    uint64_t _version = 1;
    uint64_t _uid;
};

} // namespace engine
