#pragma once

#include "engine/core/Vector.h"
#include "engine/jobs/NativeArray.h"

struct VertexData {
    engine::Vector3 position;
    int triangleIndex = 0;
};

struct TriangleData {
    int vertex1 = 0;
    int vertex2 = 0;
    int vertex3 = 0;
};

// The triangle whose centroid is nearest to a point. The indices share the best
// distance found so far, so they must run one after the other, from 0 up.
struct FindClosestTriangleJob {
    engine::Vector3 targetPoint;
    engine::NativeArray<VertexData> vertices;
    engine::NativeArray<TriangleData> triangles;
    float closestDistance = 0;
    int closestTriangleIndex = 0;

    void Execute(int index) {
        const TriangleData& triangle = triangles[index];
        engine::Vector3 centroid =
            (vertices[triangle.vertex1].position + vertices[triangle.vertex2].position +
             vertices[triangle.vertex3].position) /
            3.0f;
        float distance = engine::Vector3::Distance(centroid, targetPoint);
        // Index 0 starts the search afresh, whatever an earlier run left behind.
        if (index == 0 || distance < closestDistance) {
            closestDistance = distance;
            closestTriangleIndex = index;
        }
    }
};
