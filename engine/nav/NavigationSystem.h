#pragma once

#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/physics/LayerMask.h"

#include <cstdint>
#include <vector>

namespace engine {

// The world's navigation mesh. By default it is built from the static colliders (colliders
// without a rigid body; triggers and disabled colliders left out) on the walkable layers of
// the open scenes, the first time an agent or a query needs it after a scene was loaded:
// boxes and meshes as they are, spheres and capsules as faceted solids. Game code may build
// it again on request (after moving level geometry) or from triangles of its own.
class NavigationSystem final : public WorldSystem {
public:
    explicit NavigationSystem(World& world);
    static NavigationSystem& Get() { return World::Current().System<NavigationSystem>(); }

    NavMeshBuildSettings settings;
    // Layers whose static colliders make up the level (its floors and its walls).
    LayerMask walkableLayers = LayerMask::Everything();
    // Colliders whose top lies below this height stay out (a wide catch floor far under the
    // level would otherwise stretch the one tile over hundreds of metres).
    float lowestWalkable = -Mathf::Infinity;
    // Build from the scene's colliders when a scene has loaded.
    bool autoBuild = true;

    // Builds now from the static colliders of the open scenes.
    bool BuildFromScene();
    // Builds now from the given triangles (until the next scene load rebuilds from colliders).
    bool Build(const NavMeshGeometry& geometry);
    // The mesh, built first when a scene load made it due.
    NavMesh& mesh();
    // Grows with every build, so agents know to plan again.
    uint64_t version() const { return _version; }

    // The triangles of the static colliders on `layers` in `world`.
    static NavMeshGeometry GatherStaticColliders(World& world, LayerMask layers,
                                                 float lowestWalkable = -Mathf::Infinity);

    // A reachable point about `radius` around `center` (false when the mesh has none).
    bool RandomReachablePoint(const Vector3& center, float radius, Vector3& point);
    bool SamplePosition(const Vector3& point, float maxDistance, Vector3& onMesh) {
        return mesh().SamplePosition(point, maxDistance, onMesh);
    }
    NavPath CalculatePath(const Vector3& from, const Vector3& to) { return mesh().CalculatePath(from, to); }

    void OnFixedPhaseBegin() override { NoticeSceneChanges(); }
    void OnBeforeUpdate() override { NoticeSceneChanges(); }

private:
    void NoticeSceneChanges();
    std::vector<int> SceneHandles() const;

    World& _world;
    NavMesh _mesh;
    std::vector<int> _builtFor;
    bool _due = true;
    uint64_t _version = 0;
};

} // namespace engine
