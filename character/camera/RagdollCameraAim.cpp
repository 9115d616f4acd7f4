/*
 * Sets the rotation once on enabling, with the main camera's yaw, or its own if there is none, and
 * no roll.
 */
#include "character/camera/RagdollCameraAim.h"

#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Korvane {

void RagdollCameraAim::OnEnable() {
    Camera* main = Camera::main();
    const float yaw = main ? main->transform().eulerAngles().y : transform().eulerAngles().y;
    transform().SetRotation(Quaternion::Euler(pitch, yaw, 0));
}

} // namespace Korvane
