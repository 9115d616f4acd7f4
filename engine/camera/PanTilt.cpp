/*
 * Builds the camera's orientation from the pan and tilt axes, on top of the rotation of the chosen
 * reference frame. Input changes the axes between updates through the pointers from GetInputAxes.
 */
#include "engine/camera/PanTilt.h"

#include "engine/core/Transform.h"

namespace engine {

void PanTilt::MutateCameraState(CameraState& state, float deltaTime) {
    panAxis.UpdateRecentering(deltaTime);
    tiltAxis.UpdateRecentering(deltaTime);
    // UpdateRecentering can return without clamping, and the axis values are public, so they are
    // brought into range here.
    panAxis.value = panAxis.ClampValue(panAxis.value);
    tiltAxis.value = tiltAxis.ClampValue(tiltAxis.value);
    Quaternion frame = Quaternion::identity;
    switch (referenceFrame) {
    case ReferenceFrame::ParentObject:
        if (Transform* parent = transform().parent()) frame = parent->rotation();
        break;
    case ReferenceFrame::World:
        break;
    case ReferenceFrame::TrackingTarget:
        if (Transform* target = followTarget()) frame = target->rotation();
        break;
    case ReferenceFrame::LookAtTarget:
        if (Transform* target = lookAtTarget()) frame = target->rotation();
        break;
    }
    // The frame goes on the left so that the angles count in its axes; without a target it stays
    // identity.
    state.rawOrientation = frame * Quaternion::Euler(tiltAxis.value, panAxis.value, 0);
}

void PanTilt::GetInputAxes(std::vector<AxisDescriptor>& axes) {
    axes.push_back(AxisDescriptor{kPanName, &panAxis, AxisHint::X});
    axes.push_back(AxisDescriptor{kTiltName, &tiltAxis, AxisHint::Y});
}

} // namespace engine
