/*
 * Turns the camera's orientation part of the way toward the look-at point each frame.
 */
#include "engine/camera/RotationComposer.h"

#include "engine/camera/Damper.h"
#include "engine/core/Transform.h"

namespace engine {

void RotationComposer::MutateCameraState(CameraState& state, float deltaTime) {
    Transform* target = lookAtTarget();
    if (!target) return;
    Vector3 toTarget = target->position() + targetOffset - state.rawPosition;
    // A target at the camera's own position gives no direction, so the orientation stays as it
    // was.
    if (toTarget.SqrMagnitude() < 1e-8f) return;
    Quaternion wanted = Quaternion::LookRotation(toTarget, state.referenceUp);
    if (deltaTime < 0 || damping <= 0) {
        _current = wanted;
    } else {
        // Damping a gap of 1 yields the slerp fraction: 0.99 when deltaTime equals damping.
        float t = Damper::Damp(1.0f, damping, deltaTime);
        _current = Quaternion::Slerp(state.rawOrientation, wanted, t);
    }
    state.rawOrientation = _current;
}

} // namespace engine
