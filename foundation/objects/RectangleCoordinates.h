#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"

namespace engine {
class Transform;
}

// A rectangle on the local x/z plane of a transform, for picking random spots in it.
class RectangleCoordinates final : public engine::Component {
public:
    engine::Ref<engine::Transform> _t;
    // Half the width along local x, half the depth along local z.
    engine::Vector2 _halfSides;

    // A uniform point of the rectangle in world space (x drawn first, then z).
    engine::Vector3 GetRandomPoint() const;

    void Awake() override;
};
