#pragma once

#include "engine/core/Mathf.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ray.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/physics/Rigidbody.h"

#include <span>
#include <vector>

namespace engine {

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// One hit of a ray or a sweep. A default (zeroed) hit has no collider.
struct RaycastHit {
    Ref<Collider> collider;
    // The collider's rigid body, if it belongs to one.
    Ref<Rigidbody> rigidbody;
    // The body's transform where there is a body, else the collider's.
    Ref<Transform> transform;
    // Ray: where the ray meets the surface. Sweep: the first point of contact.
    Vector3 point;
    // Surface normal at the point, facing the caster.
    Vector3 normal;
    // Ray: distance from the origin to the point. Sweep: distance the centre travelled.
    float distance = 0.0f;
    // Triangle of a mesh collider, else -1.
    int triangleIndex = -1;
};

// One collider an overlap found, with the rigid body it belongs to (what its
// attachedRigidbody() gives; null for static geometry) and that body's position(), read
// while the query has the body's data at hand.
struct OverlapHit {
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;
    Vector3 bodyPosition;
};

// Physics settings and queries. Every query runs on the main thread against the poses of
// the last physics step (plus body teleports and structural changes since), never during
// a step; a ray or sweep never reports a collider that contains its start. Layer masks:
// -1 is every layer. A miss leaves the output hit zeroed.
class Physics {
public:
    static constexpr int AllLayers = -1;
    static constexpr int DefaultRaycastLayers = -1;
    static constexpr float kInfinity = Mathf::Infinity;

    // World gravity, (0, -9.81, 0) by default.
    static Vector3 gravity();
    static void SetGravity(const Vector3& value);
    // Whether UseGlobal queries report triggers (true by default).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);
    // Whether rays report the back faces of mesh colliders (false by default).
    static bool queriesHitBackfaces();
    static void SetQueriesHitBackfaces(bool value);
    // When set, every query first picks up transforms moved since the last step
    // (SyncTransforms); off by default.
    static bool autoSyncTransforms();
    static void SetAutoSyncTransforms(bool value);
    // Reads the transforms of bodies and colliders moved by game code since the last
    // step into the physics world now (the step does it anyway).
    static void SyncTransforms();

    // The layer collision matrix (project data): every pair collides unless ignored.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // The layers that `layer` collides with.
    static int GetLayerCollisionMask(int layer);
    static void SetLayerCollisionMask(int layer, int mask);

    // Rays.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                        int layerMask = AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, int layerMask = AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
    }
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
    }
    // Every collider along the ray (its nearest hit each), nearest first.
    static std::vector<RaycastHit>
    RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
               int layerMask = AllLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The nearest results.size() hits, nearest first; returns how many were written.
    static int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                               float maxDistance = kInfinity, int layerMask = AllLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = kInfinity,
                               int layerMask = AllLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return RaycastNonAlloc(ray.origin, ray.direction, results, maxDistance, layerMask, triggers);
    }
    // RaycastNonAlloc with its own back-face rule (batched commands use it).
    static int RaycastSorted(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                             float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                             bool hitBackfaces);
    // A ray from start to end.
    static bool Linecast(const Vector3& start, const Vector3& end, int layerMask = AllLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask = AllLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Sphere sweeps: colliders the sphere already touches at its start are not reported.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = kInfinity, int layerMask = AllLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = kInfinity,
                           int layerMask = AllLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask, triggers);
    }
    static std::vector<RaycastHit>
    SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                  float maxDistance = kInfinity, int layerMask = AllLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                  std::span<RaycastHit> results, float maxDistance = kInfinity,
                                  int layerMask = AllLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Colliders touching or inside a sphere or a box, in no particular order.
    static std::vector<Collider*>
    OverlapSphere(const Vector3& position, float radius, int layerMask = AllLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Writes at most results.size() colliders; returns how many were written.
    static int OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results,
                                     int layerMask = AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same colliders in the same order, each with its body: for callers that go on to
    // push the bodies they find (area damage), sparing them a walk to each body again.
    static int OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<OverlapHit> results,
                                     int layerMask = AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& position, float radius, int layerMask = AllLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents,
                                  std::span<Collider*> results,
                                  const Quaternion& orientation = Quaternion::identity,
                                  int layerMask = AllLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckBox(const Vector3& center, const Vector3& halfExtents,
                         const Quaternion& orientation = Quaternion::identity, int layerMask = AllLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Debug view (off by default): with a drawer set, the world sends its lines every
    // frame in the render phase; DrawDebug sends them once, now.
    static void SetDebugDraw(IPhysicsDebugDraw* drawer, int flags = DebugDrawColliders | DebugDrawContacts);
    static void DrawDebug(IPhysicsDebugDraw& drawer, int flags = DebugDrawColliders | DebugDrawContacts);
};

} // namespace engine
