#pragma once

#include "engine/core/World.h"

#include <cstdint>
#include <vector>

namespace engine {

class CameraBrain;
class VirtualCameraBase;

// Keeps the enabled virtual cameras and brains and runs the brains in the camera step
// of the frame (after LateUpdate and IK, before drawing).
class CameraSystem final : public WorldSystem {
public:
    explicit CameraSystem(World&) {}

    void OnCameras() override;

    void Register(VirtualCameraBase& camera);
    void Unregister(VirtualCameraBase& camera);
    void Register(CameraBrain& brain);
    void Unregister(CameraBrain& brain);

    const std::vector<VirtualCameraBase*>& cameras() const { return _cameras; }
    // Enabled cameras that are not children of a camera manager.
    std::vector<VirtualCameraBase*> TopLevelCameras() const;
    bool IsLive(const VirtualCameraBase& camera) const;
    uint64_t NextActivation() { return ++_activation; }

private:
    std::vector<VirtualCameraBase*> _cameras;
    std::vector<CameraBrain*> _brains;
    uint64_t _activation = 0;
};

} // namespace engine
