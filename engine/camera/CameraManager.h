#pragma once

#include "engine/camera/CameraBlend.h"
#include "engine/camera/VirtualCameraBase.h"

#include <optional>
#include <vector>

namespace engine {

// A camera made of child cameras (virtual cameras on its child objects): each frame it
// asks ChooseCurrentCamera for the live child, blends from the previous one with
// defaultBlend, and gives the brain the result. A child follows and looks at the
// manager's targets when it has none of its own.
class CameraManager : public VirtualCameraBase {
public:
    CameraBlendDefinition defaultBlend{BlendStyle::EaseInOut, 0.5f};

    // The enabled child cameras, in child order.
    std::vector<VirtualCameraBase*> ChildCameras() const;
    VirtualCameraBase* liveChild() const { return _liveChild.get(); }
    bool isBlending() const { return _blend.has_value(); }
    const std::optional<CameraBlend>& activeBlend() const { return _blend; }
    bool IsLiveChild(const VirtualCameraBase& camera) const;

    // Picks the child to be live this frame. By default the highest priority (a tie:
    // the most recently enabled).
    virtual VirtualCameraBase* ChooseCurrentCamera(const Vector3& worldUp, float deltaTime);

protected:
    void UpdateCameraState(const Vector3& worldUp, float deltaTime) override;

private:
    Ref<VirtualCameraBase> _liveChild;
    std::optional<CameraBlend> _blend;
};

// The highest-priority camera of a list (a tie goes to the most recently enabled).
VirtualCameraBase* HighestPriority(const std::vector<VirtualCameraBase*>& cameras);

} // namespace engine
