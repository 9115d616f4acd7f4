#pragma once

#include "engine/core/Vector.h"
#include "engine/jobs/NativeArray.h"

// The distance of every vertex to a point. Each index writes its own element, so the
// indices may run in parallel.
struct NearestPointJob {
    engine::NativeArray<engine::Vector3> Vertices;
    engine::Vector3 TargetPoint;
    engine::NativeArray<float> Distances;

    void Execute(int index) { Distances[index] = engine::Vector3::Distance(Vertices[index], TargetPoint); }
};
