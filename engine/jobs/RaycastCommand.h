#pragma once

#include "engine/core/Object.h"
#include "engine/core/Vector.h"
#include "engine/jobs/JobSystem.h"
#include "engine/jobs/NativeArray.h"
#include "engine/physics/Physics.h"

namespace engine {

class Collider;

// Filters of one batched query.
struct QueryParameters {
    int layerMask = Physics::AllLayers;
    // Carried for content; every mesh reports its nearest face.
    bool hitMultipleFaces = false;
    QueryTriggerInteraction hitTriggers = QueryTriggerInteraction::UseGlobal;
    bool hitBackfaces = false;
};

// One collider found by a batched overlap; empty (no collider) past the last result.
struct ColliderHit {
    Ref<Collider> collider;
};

// Batched physics queries. Results describe the world as it is when the batch is
// scheduled: the batch runs at once, on the main thread, and its handle is complete.
// Command i writes its hits to results[i * maxHits ...], nearest first, and clears the
// slots it does not fill, so readers walk them until the first empty one.
struct RaycastCommand {
    Vector3 from;
    Vector3 direction = Vector3::forward;
    QueryParameters queryParameters;
    float distance = Physics::kInfinity;

    RaycastCommand() = default;
    RaycastCommand(const Vector3& from, const Vector3& direction, const QueryParameters& parameters = {},
                   float distance = Physics::kInfinity)
        : from(from), direction(direction), queryParameters(parameters), distance(distance) {}

    static JobHandle ScheduleBatch(const NativeArray<RaycastCommand>& commands,
                                   NativeArray<RaycastHit>& results, int minCommandsPerJob, int maxHits = 1,
                                   JobHandle dependsOn = {});
};

struct OverlapSphereCommand {
    Vector3 point;
    float radius = 0.0f;
    QueryParameters queryParameters;

    OverlapSphereCommand() = default;
    OverlapSphereCommand(const Vector3& point, float radius, const QueryParameters& parameters = {})
        : point(point), radius(radius), queryParameters(parameters) {}

    static JobHandle ScheduleBatch(const NativeArray<OverlapSphereCommand>& commands,
                                   NativeArray<ColliderHit>& results, int minCommandsPerJob, int maxHits,
                                   JobHandle dependsOn = {});
};

} // namespace engine
