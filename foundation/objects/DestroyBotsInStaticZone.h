#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"

namespace engine {
class BoxCollider;
}

// A zone given by a box collider. The box is read once, when the object wakes: a later
// move of it is not seen.
class DestroyBotsInStaticZone final : public engine::Component {
public:
    engine::Ref<engine::BoxCollider> _collider;

    bool IsPointInBox(const engine::Vector3& point) const { return _bounds.Contains(point); }

    void Awake() override;

private:
    engine::Bounds _bounds;
};
