/*
 * Keeps one navigation mesh in step with the loaded scenes, building it only when it is asked for.
 * NoticeSceneChanges compares scene handles and merely raises _due; mesh() sees the flag and runs
 * BuildFromScene, which turns static colliders into triangles and passes them to Build. Build
 * records which scenes it was made for and raises the version, which tells holders of older paths
 * that the mesh has changed.
 */
#include "engine/nav/NavigationSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

// Boxes and meshes go through the full matrix, so uneven scale and shear survive. Spheres and
// capsules stay round: their scale is reduced to single factors first.
void AddCollider(NavMeshGeometry& geometry, const Collider& collider) {
    const Transform& t = collider.transform();
    Matrix4x4 toWorld = t.localToWorldMatrix();
    Vector3 scale = t.lossyScale();
    switch (collider.shape()) {
    case ColliderShape::Box: {
        const auto& box = static_cast<const BoxCollider&>(collider);
        geometry.AddBox(toWorld, box.center(), box.size());
        break;
    }
    case ColliderShape::Sphere: {
        const auto& sphere = static_cast<const SphereCollider&>(collider);
        // The largest axis scale wins, whatever its sign: radius 0.5 under scale (1, 2, -3)
        // becomes 1.5.
        float r = sphere.radius() * std::max(MaxAbs(scale.x, scale.y), std::fabs(scale.z));
        geometry.AddSphere(t.TransformPoint(sphere.center()), r);
        break;
    }
    case ColliderShape::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(collider);
        int axis = std::clamp(capsule.direction(), 0, 2);
        float along = std::fabs(scale[axis]);
        float across = axis == 0   ? MaxAbs(scale.y, scale.z)
                       : axis == 1 ? MaxAbs(scale.x, scale.z)
                                   : MaxAbs(scale.x, scale.y);
        float r = capsule.radius() * across;
        // Half the length of the segment between the cap centres. Height 2 and radius 0.5 along y
        // under scale (2, 3, 1) give r = 0.5 * 2 = 1 and core = 2 * 3 * 0.5 - 1 = 2, so the whole
        // capsule is 6 long. A height below the diameter gives 0, a sphere.
        float core = std::max(capsule.height() * along * 0.5f - r, 0.0f);
        Vector3 dir;
        dir[axis] = 1.0f;
        Vector3 centre = t.TransformPoint(capsule.center());
        Vector3 worldDir = t.TransformDirection(dir).Normalized();
        geometry.AddCapsule(centre - worldDir * core, centre + worldDir * core, r);
        break;
    }
    case ColliderShape::Mesh: {
        const auto& meshCollider = static_cast<const MeshCollider&>(collider);
        // A mesh collider without a mesh adds nothing.
        if (const auto& mesh = meshCollider.sharedMesh())
            geometry.AddMesh(toWorld, mesh->vertices(), mesh->indices());
        break;
    }
    }
}

} // namespace

NavigationSystem::NavigationSystem(World& world) : _world(world) {}

std::vector<int> NavigationSystem::SceneHandles() const {
    std::vector<int> handles;
    for (const auto& scene : _world.scenes()) {
        if (scene && scene->isLoaded()) handles.push_back(scene->handle());
    }
    return handles;
}

// Loading and unloading both change the list. While autoBuild is off nothing is marked, but the
// difference remains and is noticed once it is turned on.
void NavigationSystem::NoticeSceneChanges() {
    if (autoBuild && SceneHandles() != _builtFor) _due = true;
}

NavMeshGeometry NavigationSystem::GatherStaticColliders(World& world, LayerMask layers, float lowestWalkable) {
    NavMeshGeometry geometry;
    std::vector<Collider*> colliders;
    world.FindObjectsOfType<Collider>(colliders);
    for (const Collider* collider : colliders) {
        if (!collider->enabled() || collider->isTrigger()) continue;
        if (!layers.Contains(collider->gameObject().layer())) continue;
        // A collider with a body can move, so it is not part of the level.
        if (collider->attachedRigidbody()) continue;
        if (collider->bounds().max().y < lowestWalkable) continue;
        AddCollider(geometry, *collider);
    }
    return geometry;
}

bool NavigationSystem::BuildFromScene() {
    NavMeshGeometry geometry = GatherStaticColliders(_world, walkableLayers, lowestWalkable);
    // Build lowers _due, so the flag can only be raised again after this call.
    bool built = Build(geometry);
    // No level yet (agents made before the floor): look again the next time it is needed.
    if (geometry.empty()) _due = true;
    return built;
}

bool NavigationSystem::Build(const NavMeshGeometry& geometry) {
    // The flag and the handles are settled before the outcome is known, so a level with nothing
    // walkable isn't built again on each call of mesh().
    _due = false;
    _builtFor = SceneHandles();
    // Counts failed and empty builds too, since the previous mesh is gone in either case.
    ++_version;
    if (geometry.empty()) {
        _mesh.Clear();
        return false;
    }
    bool built = _mesh.Build(geometry, settings);
    if (built) {
        Log::Debug(fmt::format("Navigation mesh: {} polygons from {} triangles", _mesh.polygonCount(),
                               geometry.triangleCount()));
    }
    return built;
}

NavMesh& NavigationSystem::mesh() {
    // The mesh handed back can still be invalid, when the build failed or there was no geometry
    // yet.
    if (_due && autoBuild) BuildFromScene();
    return _mesh;
}

bool NavigationSystem::RandomReachablePoint(const Vector3& center, float radius, Vector3& point) {
    return mesh().RandomPointAround(center, radius, point);
}

} // namespace engine
