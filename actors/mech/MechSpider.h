#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"

// The body that procedural legs read: how far their ground rays reach, what they
// count as ground and how fast the body moved last frame (the legs step ahead of it).
class MechSpider : public engine::Behaviour {
public:
    float scale = 1;
    float raycastHeight = 10;
    float raycastDistance = 5;
    int raycastLayers = -1;
    engine::Ref<engine::Transform> body;
    engine::Vector3 lastPosition;
    engine::Ref<engine::Transform> _t;

    const engine::Vector3& velocity() const { return _velocity; }

    void Start() override;
    void Update() override;

private:
    engine::Vector3 _velocity;
};
