/*
 * Collects world-space triangles in a vertex array and an index array, and breaks boxes, capsules
 * and meshes down until everything ends in AddTriangle. Winding carries meaning, since it decides
 * which side can be walked on: solids pass through AddOutward, which turns each triangle away from
 * an inner point, while meshes keep their own winding, corrected for mirroring. Vertices are not
 * shared, so each triangle brings three of its own.
 */
#include "engine/nav/NavMeshGeometry.h"

#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"

#include <cmath>

namespace engine {
namespace {

constexpr int kSegments = 12; // around the axis
// Each cap has 4 rings counting its pole, so a capsule has 8 rings and 7 bands, at most 7 * 12 * 2
// = 168 triangles.
constexpr int kCapRings = 3;  // from a cap's rim to its pole

} // namespace

void NavMeshGeometry::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
    int base = static_cast<int>(_vertices.size());
    _vertices.push_back(a);
    _vertices.push_back(b);
    _vertices.push_back(c);
    _indices.push_back(base);
    _indices.push_back(base + 1);
    _indices.push_back(base + 2);
}

// Swapping b and c reverses the normal. For a = (0,1,0), b = (1,1,0), c = (0,1,1) the cross
// product is (0,-1,0); seen from an inside point at the origin that looks inwards, so a, c, b is
// stored. This holds for convex shapes with `inside` in their interior. Triangles without area
// have no facing and are dropped.
void NavMeshGeometry::AddOutward(const Vector3& a, const Vector3& b, const Vector3& c,
                                 const Vector3& inside) {
    Vector3 normal = Vector3::Cross(b - a, c - a);
    if (normal.SqrMagnitude() == 0.0f) return;
    Vector3 centroid = (a + b + c) / 3.0f;
    if (Vector3::Dot(normal, centroid - inside) < 0.0f) {
        AddTriangle(a, c, b);
    } else {
        AddTriangle(a, b, c);
    }
}

void NavMeshGeometry::AddBox(const Matrix4x4& localToWorld, const Vector3& center, const Vector3& size) {
    Vector3 h = size * 0.5f;
    Vector3 corner[8];
    // The bits of i choose the sides: 1 for +x, 2 for +y, 4 for +z, so corner 5 is (+x, -y, +z).
    for (int i = 0; i < 8; ++i) {
        Vector3 local(center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
                      center.z + ((i & 4) ? h.z : -h.z));
        corner[i] = localToWorld.MultiplyPoint3x4(local);
    }
    Vector3 inside = localToWorld.MultiplyPoint3x4(center);
    // Each face as four corner indices around it.
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                    {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // Each face is cut along the diagonal from its first to its third corner, 12 triangles in all.
    // The direction in which a face is listed doesn't matter, and neither does a mirroring matrix,
    // as AddOutward settles the winding.
    for (const auto& f : faces) {
        AddOutward(corner[f[0]], corner[f[1]], corner[f[2]], inside);
        AddOutward(corner[f[0]], corner[f[2]], corner[f[3]], inside);
    }
}

void NavMeshGeometry::AddCapsule(const Vector3& a, const Vector3& b, float radius) {
    // Refuses NaN as well as zero and negative radii.
    if (!(radius > 0.0f)) return;
    Vector3 axis = b - a;
    Vector3 up = axis.Normalized();
    // With a == b there is no axis; a sphere looks the same around any, so up is taken.
    if (up == Vector3::zero) up = Vector3::up;
    Quaternion frame = Quaternion::FromToRotation(Vector3::up, up);
    Vector3 inside = (a + b) * 0.5f;
    // Rings from the bottom pole to the top pole: the lower cap around a, the upper around b.
    std::vector<std::vector<Vector3>> rings;
    auto ring = [&](const Vector3& centre, float height, float r) {
        std::vector<Vector3> points;
        for (int s = 0; s < kSegments; ++s) {
            float angle = 2.0f * Mathf::PI * static_cast<float>(s) / kSegments;
            points.push_back(centre + frame * Vector3(std::cos(angle) * r, height, std::sin(angle) * r));
        }
        rings.push_back(std::move(points));
    };
    // The angle runs from the pole to the rim: i = 1 is 30 degrees, a ring 0.866 radius below a
    // and 0.5 radius wide. At i = 0 all points coincide, and AddOutward drops the triangles that
    // collapse there.
    for (int i = 0; i <= kCapRings; ++i) { // bottom cap, pole first
        float polar = Mathf::PI * 0.5f * static_cast<float>(i) / kCapRings;
        ring(a, -std::cos(polar) * radius, std::sin(polar) * radius);
    }
    // Starting at the rim keeps the rings in order from bottom to top, so the band between the two
    // rims becomes the straight wall.
    for (int i = 0; i <= kCapRings; ++i) { // top cap, rim first
        float polar = Mathf::PI * 0.5f * static_cast<float>(i) / kCapRings;
        ring(b, std::sin(polar) * radius, std::cos(polar) * radius);
    }
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int s = 0; s < kSegments; ++s) {
            // Wraps around so that the last segment joins the first.
            int n = (s + 1) % kSegments;
            const Vector3& p0 = rings[r][static_cast<size_t>(s)];
            const Vector3& p1 = rings[r][static_cast<size_t>(n)];
            const Vector3& q0 = rings[r + 1][static_cast<size_t>(s)];
            const Vector3& q1 = rings[r + 1][static_cast<size_t>(n)];
            AddOutward(p0, p1, q1, inside);
            AddOutward(p0, q1, q0, inside);
        }
    }
}

void NavMeshGeometry::AddMesh(const Matrix4x4& localToWorld, const std::vector<Vector3>& vertices,
                              const std::vector<int>& indices) {
    // A negative determinant turns every triangle over; swapping two corners below turns its front
    // back.
    bool mirrored = localToWorld.determinant() < 0.0f;
    int count = static_cast<int>(vertices.size());
    // One or two indices left over at the end are ignored, and a triangle with an index out of
    // range is skipped without losing the others.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        int i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= count || i1 >= count || i2 >= count) continue;
        Vector3 p0 = localToWorld.MultiplyPoint3x4(vertices[static_cast<size_t>(i0)]);
        Vector3 p1 = localToWorld.MultiplyPoint3x4(vertices[static_cast<size_t>(i1)]);
        Vector3 p2 = localToWorld.MultiplyPoint3x4(vertices[static_cast<size_t>(i2)]);
        if (mirrored) {
            AddTriangle(p0, p2, p1);
        } else {
            AddTriangle(p0, p1, p2);
        }
    }
}

Bounds NavMeshGeometry::bounds() const {
    // The loop below starts from the first vertex, so an empty set has to return before it.
    if (_vertices.empty()) return Bounds();
    Vector3 lo = _vertices.front(), hi = _vertices.front();
    for (const Vector3& v : _vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    Bounds b;
    b.SetMinMax(lo, hi);
    return b;
}

void NavMeshGeometry::Clear() {
    _vertices.clear();
    _indices.clear();
}

} // namespace engine
