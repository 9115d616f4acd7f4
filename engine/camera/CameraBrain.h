#pragma once

#include "engine/camera/CameraBlend.h"
#include "engine/camera/VirtualCameraBase.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

class Camera;

// On the real camera: each frame (step 7 of the frame, before drawing) it makes the
// highest-priority enabled top-level virtual camera live (a tie: the most recently
// enabled), blends to it from the previous one, and writes the result into its
// object's transform and its Camera's lens.
class CameraBrain : public Component {
public:
    struct CustomBlend {
        std::string from; // a camera object's name, or kAnyCamera
        std::string to;
        CameraBlendDefinition blend;
    };
    static constexpr const char* kAnyCamera = "**ANY CAMERA**";

    CameraBlendDefinition defaultBlend{BlendStyle::EaseInOut, 2.0f};
    // The first entry that matches (exact names before kAnyCamera) decides the blend.
    std::vector<CustomBlend> customBlends;
    bool ignoreTimeScale = false;
    // Up of the world for the cameras (none: +Y).
    Ref<Transform> worldUpOverride;

    // Raised when a new camera goes live: (the new one, the previous one or none).
    Event<VirtualCameraBase*, VirtualCameraBase*> cameraActivated;
    // Raised each frame after the camera took its new pose (what depends on where the
    // camera is this frame, such as fading what it is too close to, follows from here).
    Event<> moved;

    VirtualCameraBase* activeVirtualCamera() const { return _active.get(); }
    bool isBlending() const { return _blend.has_value(); }
    const std::optional<CameraBlend>& activeBlend() const { return _blend; }
    const CameraState& currentState() const { return _state; }
    bool IsLive(const VirtualCameraBase& camera) const;

    // Chooses, updates and applies; the camera system calls it each frame.
    void ManualUpdate(float deltaTime);
    CameraBlendDefinition BlendFor(const VirtualCameraBase* from, const VirtualCameraBase* to) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Apply(const CameraState& state);

    Ref<VirtualCameraBase> _active;
    std::optional<CameraBlend> _blend;
    CameraState _state;
    bool _hasState = false;
};

} // namespace engine
