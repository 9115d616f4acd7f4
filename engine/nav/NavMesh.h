#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Vector.h"
#include "engine/nav/NavMeshGeometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;

namespace engine {

struct NavMeshBuildSettings {
    // Voxel size of the build: smaller is finer and slower.
    float cellSize = 0.1f;
    float cellHeight = 0.1f;
    // The walker: its clearance, its radius (walkable area keeps this far from walls and
    // edges), the step it climbs and the steepest slope it walks.
    float agentHeight = 2.0f;
    float agentRadius = 0.3f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    // Islands smaller than this many cells are dropped.
    int regionMinSize = 8;
    int regionMergeSize = 20;
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;
    // How far above, below and beside the mesh a point may be to count as on it.
    Vector3 queryExtents{2.0f, 4.0f, 2.0f};
};

enum class NavPathStatus { Invalid, Partial, Complete };

// A path as corners from the start to the end (both on the mesh). A partial path ends at the
// reachable point nearest the goal.
struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vector3> corners;
    float length() const;
};

// A navigation mesh: walkable polygons built (one tile) from level triangles, and path,
// position and random-point queries on them. Main thread only.
class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Replaces the mesh; false (with a logged reason) when nothing walkable came out.
    bool Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings = {});
    void Clear();
    bool valid() const { return _query != nullptr; }
    int polygonCount() const { return _polygons; }
    const Bounds& bounds() const { return _bounds; }
    const NavMeshBuildSettings& settings() const { return _settings; }

    // The nearest point of the mesh within `maxDistance` of `point`.
    bool SamplePosition(const Vector3& point, float maxDistance, Vector3& onMesh) const;
    // The nearest point of the mesh within the query extents; `polygon` identifies the
    // polygon it lies on (0 when none).
    bool NearestPoint(const Vector3& point, Vector3& onMesh, uint64_t* polygon = nullptr) const;
    // Both ends are first taken to the nearest mesh point within the query extents.
    NavPath CalculatePath(const Vector3& from, const Vector3& to) const;
    // A point drawn from the whole mesh (uniform over its area), using the game's Random.
    bool RandomPoint(Vector3& point) const;
    // A point reachable from `center` and about `radius` around it.
    bool RandomPointAround(const Vector3& center, float radius, Vector3& point) const;
    // The surface height under `point` on the polygon nearest to it.
    bool HeightAt(const Vector3& point, float& height) const;

private:
    dtNavMesh* _mesh = nullptr;
    dtNavMeshQuery* _query = nullptr;
    NavMeshBuildSettings _settings;
    Bounds _bounds;
    int _polygons = 0;
};

} // namespace engine
