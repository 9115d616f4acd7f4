/*
 * Generates primitive shapes as vertex and index arrays, and recomputes the normals and bounds of
 * meshes. The Build functions emit vertices with outward normals through Builder, then join them
 * with Quad or Triangle, which read those normals to pick the winding, so vertices must come
 * before the triangles that use them. CreatePrimitive selects the shape and finishes with
 * RecalculateBounds; Primitive keeps one shared mesh per type.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Mathf.h"

#include <array>
#include <atomic>
#include <cmath>

namespace engine {
namespace {

// Ids start at 1, and the atomic increment keeps them distinct when threads create meshes at once.
uint64_t NextUid() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

// Builds a primitive from vertices with known outward normals; each triangle is
// turned so that it winds clockwise seen from outside.
struct Builder {
    Mesh& mesh;

    uint32_t Vertex(const Vector3& p, const Vector3& n, const Vector2& t) {
        mesh.vertices.push_back(p);
        mesh.normals.push_back(n);
        mesh.uv.push_back(t);
        return static_cast<uint32_t>(mesh.vertices.size() - 1);
    }
    // The cross product gives the facing of a, b, c; if it opposes the summed normals, two corners
    // swap. A cell of the 10 by 10 plane has face (0, -1, 0) against an upward sum, so a, b, c
    // becomes a, c, b. Callers can pass corners in either direction.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const Vector3& pa = mesh.vertices[a];
        Vector3 face = Vector3::Cross(mesh.vertices[b] - pa, mesh.vertices[c] - pa);
        if (face.SqrMagnitude() < 1e-14f) return; // degenerate (a pole)
        Vector3 outward = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        if (Vector3::Dot(face, outward) < 0) std::swap(b, c);
        mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
    }
    // a b c d around a face.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        // Both halves share the diagonal from a to c, so the corners must go round the face in
        // order.
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
};

void BuildCube(Mesh& mesh) {
    Builder b{mesh};
    const std::array<Vector3, 6> normals = {Vector3::right, Vector3::left,    Vector3::up,
                                            Vector3::down,  Vector3::forward, Vector3::back};
    // Four own vertices per face, 24 in total, keep the shading flat up to the edges. Top and
    // bottom take a fixed `u`, because crossing up with a parallel normal gives zero.
    for (const Vector3& n : normals) {
        // Two axes across the face.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3::right : Vector3::Cross(Vector3::up, n);
        Vector3 v = Vector3::Cross(n, u);
        Vector3 c = n * 0.5f;
        uint32_t i0 = b.Vertex(c - u * 0.5f - v * 0.5f, n, Vector2(0, 0));
        uint32_t i1 = b.Vertex(c + u * 0.5f - v * 0.5f, n, Vector2(1, 0));
        uint32_t i2 = b.Vertex(c + u * 0.5f + v * 0.5f, n, Vector2(1, 1));
        uint32_t i3 = b.Vertex(c - u * 0.5f + v * 0.5f, n, Vector2(0, 1));
        b.Quad(i0, i1, i2, i3);
    }
}

// A sphere or a capsule: rings from the bottom pole to the top; a capsule splits the
// sphere at its equator and moves the halves apart by `middle`.
void BuildRound(Mesh& mesh, float radius, float middle) {
    Builder b{mesh};
    const int segments = 24;
    const int rings = 16; // even, so a capsule splits at a ring
    std::vector<uint32_t> grid;
    float totalHeight = radius * 2 + middle;
    // Rows run 0 to 16 for a sphere and 0 to 17 for a capsule, where rows 8 and 9 both use ring 8
    // at latitude 0. Row 8 shifts down by half of `middle` and row 9 up, and the quads between
    // them form the straight wall.
    for (int r = 0; r <= rings + (middle > 0 ? 1 : 0); ++r) {
        // With a middle part the equator ring appears twice, once per half.
        int ringIndex = (middle > 0 && r > rings / 2) ? r - 1 : r;
        float lat = -Mathf::PI * 0.5f + Mathf::PI * static_cast<float>(ringIndex) / rings;
        float y = std::sin(lat) * radius;
        float ringRadius = std::cos(lat) * radius;
        float shift = middle > 0 ? (r > rings / 2 ? middle * 0.5f : -middle * 0.5f) : 0.0f;
        // The last column repeats the first position with u = 1, so the texture does not run
        // backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            float lon = 2 * Mathf::PI * static_cast<float>(s) / segments;
            Vector3 n(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
            Vector3 p(ringRadius * std::sin(lon), y + shift, ringRadius * std::cos(lon));
            // Uses the shifted height, so v spans the whole shape: on the capsule of height 2 the
            // equator rows at -0.5 and 0.5 get 0.25 and 0.75.
            float v = (p.y + totalHeight * 0.5f) / totalHeight;
            grid.push_back(b.Vertex(p, n, Vector2(static_cast<float>(s) / segments, v)));
        }
    }
    int ringCount = static_cast<int>(grid.size()) / (segments + 1);
    // At a pole one edge of the quad shrinks to a point; Triangle drops that half and keeps the
    // other.
    for (int r = 0; r + 1 < ringCount; ++r) {
        for (int s = 0; s < segments; ++s) {
            uint32_t a = grid[static_cast<size_t>(r * (segments + 1) + s)];
            uint32_t c = grid[static_cast<size_t>(r * (segments + 1) + s + 1)];
            uint32_t d = grid[static_cast<size_t>((r + 1) * (segments + 1) + s + 1)];
            uint32_t e = grid[static_cast<size_t>((r + 1) * (segments + 1) + s)];
            b.Quad(a, c, d, e);
        }
    }
}

void BuildCylinder(Mesh& mesh) {
    Builder b{mesh};
    const int segments = 24;
    const float radius = 0.5f, half = 1.0f;
    // Neighbouring segments duplicate their shared corners with equal radial normals, so the wall
    // shades smoothly.
    for (int s = 0; s < segments; ++s) {
        float a0 = 2 * Mathf::PI * static_cast<float>(s) / segments;
        float a1 = 2 * Mathf::PI * static_cast<float>(s + 1) / segments;
        Vector3 n0(std::sin(a0), 0, std::cos(a0)), n1(std::sin(a1), 0, std::cos(a1));
        float u0 = static_cast<float>(s) / segments, u1 = static_cast<float>(s + 1) / segments;
        uint32_t i0 = b.Vertex(n0 * radius + Vector3(0, -half, 0), n0, Vector2(u0, 0));
        uint32_t i1 = b.Vertex(n1 * radius + Vector3(0, -half, 0), n1, Vector2(u1, 0));
        uint32_t i2 = b.Vertex(n1 * radius + Vector3(0, half, 0), n1, Vector2(u1, 1));
        uint32_t i3 = b.Vertex(n0 * radius + Vector3(0, half, 0), n0, Vector2(u0, 1));
        b.Quad(i0, i1, i2, i3);
    }
    // The caps need their own vertices, as their normals point along the axis. Both fans run the
    // same way round, and Triangle turns the one that needs it.
    for (float side : {-1.0f, 1.0f}) {
        Vector3 n(0, side, 0);
        uint32_t centre = b.Vertex(Vector3(0, half * side, 0), n, Vector2(0.5f, 0.5f));
        std::vector<uint32_t> rim;
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * Mathf::PI * static_cast<float>(s) / segments;
            Vector3 p(std::sin(a) * radius, half * side, std::cos(a) * radius);
            rim.push_back(b.Vertex(p, n, Vector2(0.5f + std::sin(a) * 0.5f, 0.5f + std::cos(a) * 0.5f)));
        }
        for (int s = 0; s < segments; ++s)
            b.Triangle(centre, rim[static_cast<size_t>(s)], rim[static_cast<size_t>(s + 1)]);
    }
}

// Expects an empty mesh and cells above 0, because `at` counts indices from 0 and the spacing
// divides by cells. Vertices lie row by row: with 10 cells a row holds 11, so x 3, z 2 is index
// 25.
void BuildPlane(Mesh& mesh, int cells, float size) {
    Builder b{mesh};
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            float fx = static_cast<float>(x) / cells, fz = static_cast<float>(z) / cells;
            b.Vertex(Vector3((fx - 0.5f) * size, 0, (fz - 0.5f) * size), Vector3::up, Vector2(fx, fz));
        }
    }
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            auto at = [cells](int xi, int zi) { return static_cast<uint32_t>(zi * (cells + 1) + xi); };
            b.Quad(at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z + 1));
        }
    }
}

void BuildQuad(Mesh& mesh) {
    Builder b{mesh};
    uint32_t i0 = b.Vertex(Vector3(-0.5f, -0.5f, 0), Vector3::back, Vector2(0, 0));
    uint32_t i1 = b.Vertex(Vector3(0.5f, -0.5f, 0), Vector3::back, Vector2(1, 0));
    uint32_t i2 = b.Vertex(Vector3(0.5f, 0.5f, 0), Vector3::back, Vector2(1, 1));
    uint32_t i3 = b.Vertex(Vector3(-0.5f, 0.5f, 0), Vector3::back, Vector2(0, 1));
    b.Quad(i0, i1, i2, i3);
}

} // namespace

Mesh::Mesh() : Mesh("Mesh") {}
Mesh::Mesh(std::string_view name) : _name(name), _uid(NextUid()) {}

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) {
    auto mesh = std::make_shared<Mesh>();
    switch (type) {
    case PrimitiveType::Cube:
        mesh->SetName("Cube"), BuildCube(*mesh);
        break;
    case PrimitiveType::Sphere:
        mesh->SetName("Sphere"), BuildRound(*mesh, 0.5f, 0);
        break;
    case PrimitiveType::Capsule:
        mesh->SetName("Capsule"), BuildRound(*mesh, 0.5f, 1.0f);
        break;
    case PrimitiveType::Cylinder:
        mesh->SetName("Cylinder"), BuildCylinder(*mesh);
        break;
    case PrimitiveType::Plane:
        mesh->SetName("Plane"), BuildPlane(*mesh, 10, 10.0f);
        break;
    case PrimitiveType::Quad:
        mesh->SetName("Quad"), BuildQuad(*mesh);
        break;
    }
    mesh->RecalculateBounds();
    return mesh;
}

const std::shared_ptr<Mesh>& Mesh::Primitive(PrimitiveType type) {
    // The first call builds all six. Their order has to match the numeric values of PrimitiveType,
    // which index the array. An edit to one of these meshes shows for every user; CreatePrimitive
    // gives a separate one.
    static const std::array<std::shared_ptr<Mesh>, 6> shared = {
        CreatePrimitive(PrimitiveType::Cube),    CreatePrimitive(PrimitiveType::Sphere),
        CreatePrimitive(PrimitiveType::Capsule), CreatePrimitive(PrimitiveType::Cylinder),
        CreatePrimitive(PrimitiveType::Plane),   CreatePrimitive(PrimitiveType::Quad)};
    return shared[static_cast<size_t>(type)];
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero);
    // An incomplete triple at the end is ignored, and a triangle with an index past the vertices
    // is skipped.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        Vector3 face = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // The cross product's length is twice the triangle's area, so larger faces weigh more:
        // areas 2 and 0.5 add vectors of length 4 and 1.
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3& n : normals)
        n = n.Normalized();
    MarkChanged();
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        _bounds = Bounds();
        return;
    }
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    Vector3 lo = vertices[0], hi = vertices[0];
    for (const Vector3& v : vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    _bounds.SetMinMax(lo, hi);
}

// Name and uid stay, so the emptied mesh keeps its identity.
void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
    boneWeights.clear();
    bindposes.clear();
    boneNames.clear();
    _bounds = Bounds();
    MarkChanged();
}

} // namespace engine
