#pragma once

// Exact geometry of collider shapes in world space: rays, sphere sweeps, closest points
// and overlaps. Internal to engine/physics; queries use it instead of Bullet's iterative
// casts (faster, and exact for boxes, spheres and capsules).

#include "engine/physics/Collider.h"

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace engine {

struct ShapeGeom {
    ColliderShape kind = ColliderShape::Box;
    btTransform pose = btTransform::getIdentity(); // shape frame in the world
    btVector3 half{0.5f, 0.5f, 0.5f};              // box half extents
    float radius = 0.5f;                           // sphere, capsule
    float halfHeight = 0.0f;                       // capsule: half length of the core segment
    int axis = 1;                                  // capsule axis
    const PhysicsMesh* mesh = nullptr;
    btVector3 meshScale{1.0f, 1.0f, 1.0f};

    // Capsule core segment ends.
    btVector3 SegmentA() const;
    btVector3 SegmentB() const;
};

// First entry of the ray o + t d (|d| = 1) into the shape for t in [0, maxT]. A start
// inside (or on) a solid shape gives no hit; mesh triangles are one-sided unless
// `backfaces`. `normal` faces the ray.
bool RayShape(const ShapeGeom& shape, const btVector3& o, const btVector3& d, float maxT, bool backfaces,
              float& t, btVector3& normal, int& triangle);
// First contact of a sphere of radius r moving from o along d (|d| = 1) for t in
// [0, maxT]. A sphere that already touches the shape at its start gives no hit.
bool SweepSphereShape(const ShapeGeom& shape, const btVector3& o, float r, const btVector3& d, float maxT,
                      float& t, btVector3& point, btVector3& normal, int& triangle);
// Nearest point of the shape: p itself inside a solid shape; the surface of a mesh.
btVector3 ClosestPointShape(const ShapeGeom& shape, const btVector3& p);
bool SphereOverlapsShape(const ShapeGeom& shape, const btVector3& center, float r);
void ShapeAabb(const ShapeGeom& shape, btVector3& aabbMin, btVector3& aabbMax);
// Volume of a solid shape (mesh: its bounding box).
float ShapeVolume(const ShapeGeom& shape);

// Building blocks, also used by tests of the module.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float& t);
bool RayCapsule(const btVector3& o, const btVector3& d, const btVector3& a, const btVector3& b, float r,
                float& t);
btVector3 ClosestPointOnSegment(const btVector3& p, const btVector3& a, const btVector3& b);
btVector3 ClosestPointOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                                 const btVector3& c);

} // namespace engine
