#pragma once

#include "engine/camera/CameraState.h"
#include "engine/core/Component.h"

namespace engine {

class VirtualCamera;
class Transform;

// The steps a virtual camera runs each frame, in this order.
enum class CameraStageKind { Body, Aim, Noise, Finalize };

// One step of a virtual camera's pipeline: a component on the virtual camera's object.
// Disabled stages are skipped (so disabling the noise stage switches noise off).
class CameraStage : public Component {
public:
    virtual CameraStageKind stage() const = 0;
    // Changes the state for this frame; deltaTime < 0 means "no previous frame".
    virtual void MutateCameraState(CameraState& state, float deltaTime) = 0;
    // After every stage ran (aim stages use it to cancel noise).
    virtual void PostPipeline(CameraState&, float) {}

    VirtualCamera* virtualCamera() const;
    Transform* followTarget() const;
    Transform* lookAtTarget() const;
};

} // namespace engine
