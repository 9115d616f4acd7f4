#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace Korvane {
class GameControls;
}

namespace Korvane::Building {

// A scene cursor that the Move action slides along its own forward and right axes.
class BTS_Target final : public engine::Component {
public:
    static constexpr float kSpeed = 15;

    bool isMovementLocked = false;
    float MovementMagnitude = 0;

    // The input direction as a yaw in degrees, turned by the camera's yaw.
    float GetCameraAngleToInput(float x, float y) const;

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Transform> _camera;
    GameControls* _controls = nullptr;
};

} // namespace Korvane::Building
