/*
 * Runs a sphere query each frame into a local array of raw pointers, then copies the hits into
 * weak references that can outlast the frame.
 */
#include "foundation/physics/SpherecastNearest.h"

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

void SpherecastNearest::Update() {
    std::array<engine::Collider*, 32> found{};
    const int count = engine::Physics::OverlapSphereNonAlloc(transform().position(), radius, found);
    for (int i = 0; i < count && i < static_cast<int>(found.size()); ++i)
        _colliders[static_cast<size_t>(i)] = found[static_cast<size_t>(i)];
}
