/*
 * Finds a stage's targets through the VirtualCamera on its own object, looked up at each call;
 * without that component both targets are null.
 */
#include "engine/camera/CameraStage.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"

namespace engine {

VirtualCamera* CameraStage::virtualCamera() const {
    return GetComponent<VirtualCamera>();
}

Transform* CameraStage::followTarget() const {
    VirtualCamera* camera = virtualCamera();
    return camera ? camera->follow() : nullptr;
}

Transform* CameraStage::lookAtTarget() const {
    VirtualCamera* camera = virtualCamera();
    return camera ? camera->lookAt() : nullptr;
}

} // namespace engine
