/*
 * Keeps lists of enabled cameras and brains and drives the brains once per camera step. Brains
 * come back to it for TopLevelCameras, so a manager's children compete inside their manager and
 * not against the other cameras.
 */
#include "engine/camera/CameraSystem.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraManager.h"
#include "engine/camera/VirtualCameraBase.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

void CameraSystem::OnCameras() {
    // Iterates over a copy because an update may register or unregister brains. The search comes
    // before IsDestroyed so that a pointer already removed from the list is not dereferenced. A
    // brain added meanwhile waits for the next call.
    std::vector<CameraBrain*> brains = _brains;
    for (CameraBrain* brain : brains) {
        if (std::find(_brains.begin(), _brains.end(), brain) == _brains.end() || brain->IsDestroyed())
            continue;
        brain->ManualUpdate(brain->ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
}

void CameraSystem::Register(VirtualCameraBase& camera) {
    if (std::find(_cameras.begin(), _cameras.end(), &camera) == _cameras.end()) _cameras.push_back(&camera);
}

void CameraSystem::Unregister(VirtualCameraBase& camera) {
    std::erase(_cameras, &camera);
}

void CameraSystem::Register(CameraBrain& brain) {
    if (std::find(_brains.begin(), _brains.end(), &brain) == _brains.end()) _brains.push_back(&brain);
}

void CameraSystem::Unregister(CameraBrain& brain) {
    std::erase(_brains, &brain);
}

std::vector<VirtualCameraBase*> CameraSystem::TopLevelCameras() const {
    std::vector<VirtualCameraBase*> result;
    for (VirtualCameraBase* camera : _cameras) {
        if (camera->IsDestroyed()) continue;
        if (camera->parentCamera()) continue;
        result.push_back(camera);
    }
    return result;
}

bool CameraSystem::IsLive(const VirtualCameraBase& camera) const {
    for (CameraBrain* brain : _brains) {
        if (brain->IsLive(camera)) return true;
    }
    // A child is live when its manager is live and uses it.
    CameraManager* parent = camera.parentCamera();
    // Recursion climbs through nested managers: each must be using the one below it, and the
    // outermost must be live in a brain.
    return parent && parent->IsLiveChild(camera) && IsLive(*parent);
}

} // namespace engine
