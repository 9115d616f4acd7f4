#pragma once

#include "engine/camera/CameraStage.h"
#include "engine/camera/InputAxis.h"

namespace engine {

// Aim stage that turns the camera by two axes: pan (yaw, -180..180, wrapping) and
// tilt (pitch, -70..70, clamped; positive looks down), relative to a reference frame.
class PanTilt : public CameraStage, public IInputAxisOwner {
public:
    enum class ReferenceFrame { ParentObject, World, TrackingTarget, LookAtTarget };

    ReferenceFrame referenceFrame = ReferenceFrame::ParentObject;
    InputAxis panAxis = InputAxis::Angle(-180, 180, true);
    InputAxis tiltAxis = InputAxis::Angle(-70, 70, false);

    static constexpr const char* kPanName = "Look X (Pan)";
    static constexpr const char* kTiltName = "Look Y (Tilt)";

    CameraStageKind stage() const override { return CameraStageKind::Aim; }
    void MutateCameraState(CameraState& state, float deltaTime) override;
    void GetInputAxes(std::vector<AxisDescriptor>& axes) override;
};

} // namespace engine
