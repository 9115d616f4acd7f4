#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"

#include <array>

namespace engine {
class Collider;
}

// Collects the colliders within `radius` of its position every frame (at most 32).
class SpherecastNearest final : public engine::Component {
public:
    float radius = 1.0f;

    // This frame's query; the count is not kept, so entries past it are from earlier
    // frames (or empty). They are held weakly: one destroyed since reads as empty.
    const std::array<engine::Ref<engine::Collider>, 32>& colliders() const { return _colliders; }

    void Update() override;

private:
    std::array<engine::Ref<engine::Collider>, 32> _colliders{};
};
