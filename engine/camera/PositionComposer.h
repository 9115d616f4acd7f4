#pragma once

#include "engine/camera/CameraStage.h"

namespace engine {

// Body stage that keeps the follow target (plus targetOffset, in the target's axes)
// cameraDistance in front of the camera, along the camera's current view direction,
// with damping (seconds per camera axis).
class PositionComposer : public CameraStage {
public:
    Vector3 targetOffset;
    float cameraDistance = 10;
    Vector3 damping{1, 1, 1};

    CameraStageKind stage() const override { return CameraStageKind::Body; }
    void MutateCameraState(CameraState& state, float deltaTime) override;

private:
    Vector3 _damped;
};

} // namespace engine
