#pragma once

#include "engine/camera/CameraStage.h"

namespace engine {

// Aim stage that turns the camera toward the look-at target (plus targetOffset, world
// axes), closing the angle with `damping` seconds (0: at once).
class RotationComposer : public CameraStage {
public:
    Vector3 targetOffset;
    float damping = 0.5f;

    CameraStageKind stage() const override { return CameraStageKind::Aim; }
    void MutateCameraState(CameraState& state, float deltaTime) override;

private:
    Quaternion _current = Quaternion::identity;
};

} // namespace engine
