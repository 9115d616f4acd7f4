#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector.h"

#include <vector>

namespace engine {

// The triangles a navigation mesh is built from, in world space: level surfaces and the
// obstacles standing on them. Closed shapes (boxes, spheres, capsules) are wound so that each
// face looks outward; open meshes keep the winding given, where the front face is the side
// (v1 - v0) x (v2 - v0) points to and only upward-facing fronts can be walked on.
class NavMeshGeometry {
public:
    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c);
    // A box of `size` around `center`, in the space of `localToWorld`.
    void AddBox(const Matrix4x4& localToWorld, const Vector3& center, const Vector3& size);
    void AddBox(const Vector3& center, const Vector3& size) { AddBox(Matrix4x4::identity, center, size); }
    // A capsule around the segment a..b (a sphere when a == b), as a faceted solid.
    void AddCapsule(const Vector3& a, const Vector3& b, float radius);
    void AddSphere(const Vector3& center, float radius) { AddCapsule(center, center, radius); }
    // Triangles given by index triples, placed by `localToWorld` (a mirroring matrix keeps
    // the fronts facing the same way).
    void AddMesh(const Matrix4x4& localToWorld, const std::vector<Vector3>& vertices,
                 const std::vector<int>& indices);

    const std::vector<Vector3>& vertices() const { return _vertices; }
    const std::vector<int>& indices() const { return _indices; }
    int triangleCount() const { return static_cast<int>(_indices.size() / 3); }
    bool empty() const { return _indices.empty(); }
    Bounds bounds() const;
    void Clear();

private:
    // Adds a triangle turned to face away from `inside`.
    void AddOutward(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& inside);
    std::vector<Vector3> _vertices;
    std::vector<int> _indices;
};

} // namespace engine
