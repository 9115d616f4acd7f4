#pragma once

#include "engine/camera/CameraState.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <cstdint>

namespace engine {

class CameraManager;

// Anything a brain or a camera manager can make live: a virtual camera, or a manager
// that itself picks among child cameras. Among enabled cameras (component enabled,
// object active) the highest priority wins; on a tie the one enabled most recently.
class VirtualCameraBase : public Component {
public:
    int priority() const { return _priority; }
    void SetPriority(int value) { _priority = value; }

    // What the camera follows and looks at (none: the parent manager's).
    Transform* follow() const;
    void SetFollow(Transform* target) { _follow = target; }
    Transform* lookAt() const;
    void SetLookAt(Transform* target) { _lookAt = target; }

    const CameraState& state() const { return _state; }
    // True while a brain (or a live manager above) uses this camera, blends included.
    bool isLive() const;
    // The manager this camera is a child of, or none.
    CameraManager* parentCamera() const;
    // Makes this the most recently enabled camera (it wins ties from now on).
    void Prioritize();
    uint64_t activationSequence() const { return _activation; }

    // Computes state() for this frame; a negative deltaTime (a camera that just went
    // live) skips damping. Once per frame: later calls in the same frame do nothing.
    void UpdateCameraStateOnce(const Vector3& worldUp, float deltaTime);
    // Forget the previous frame (the next update snaps without damping).
    void InvalidateState() { _previousStateValid = false; }
    bool previousStateValid() const { return _previousStateValid; }

    // Called when this camera goes live from `from` (which may be none).
    virtual void OnTransitionFromCamera(VirtualCameraBase* from, const Vector3& worldUp, float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual void UpdateCameraState(const Vector3& worldUp, float deltaTime) = 0;
    CameraState& mutableState() { return _state; }

private:
    int _priority = 10;
    Ref<Transform> _follow;
    Ref<Transform> _lookAt;
    CameraState _state;
    uint64_t _activation = 0;
    int _updatedFrame = -1;
    bool _previousStateValid = false;
};

} // namespace engine
