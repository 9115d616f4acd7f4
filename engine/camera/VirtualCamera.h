#pragma once

#include "engine/camera/VirtualCameraBase.h"

namespace engine {

// A camera pose the brain can blend to. Each frame it starts from its own transform
// and lens, runs the enabled stage components on its object (body, aim, noise, in
// that order), and moves its transform to the resulting pose (noise excluded).
class VirtualCamera : public VirtualCameraBase {
public:
    LensSettings lens;

protected:
    void UpdateCameraState(const Vector3& worldUp, float deltaTime) override;
};

} // namespace engine
