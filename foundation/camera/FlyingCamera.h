#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace Korvane {
class GameControls;
}

// A free debug camera: the Move input pushes it along the main camera's view, one
// unit per frame at full tilt (not scaled by the frame time).
class FlyingCamera final : public engine::Component {
public:
    bool walkByDefault = false; // not used
    bool canCrouch = true;      // not used
    bool canJump = true;        // not used

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Transform> _t;
    engine::Ref<engine::Transform> cam;
    bool _isJumpProcessed = false; // not used
};
