#include "foundation/physics/SpherecastNearest.h"

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

void SpherecastNearest::Update() {
    engine::Physics::OverlapSphereNonAlloc(transform().position(), radius, _colliders);
}
