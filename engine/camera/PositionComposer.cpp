/*
 * Moves a damped copy of the target point and sets the camera cameraDistance behind it; a negative
 * deltaTime snaps the copy to the target.
 */
#include "engine/camera/PositionComposer.h"

#include "engine/camera/Damper.h"
#include "engine/core/Transform.h"

namespace engine {

void PositionComposer::MutateCameraState(CameraState& state, float deltaTime) {
    Transform* target = followTarget();
    if (!target) return;
    Vector3 point = target->position() + target->rotation() * targetOffset;
    if (deltaTime < 0) {
        _damped = point;
    } else {
        Quaternion view = state.rawOrientation;
        // Turned into camera axes because each has its own damping time.
        Vector3 gap = Quaternion::Inverse(view) * (point - _damped);
        _damped += view * Damper::Damp(gap, damping, deltaTime);
    }
    state.rawPosition = _damped - state.rawOrientation * Vector3::forward * cameraDistance;
}

} // namespace engine
