/*
 * Holds what cameras share: targets inherited from a parent manager, registration with the camera
 * system while enabled, and an update guard per frame. UpdateCameraStateOnce decides whether the
 * previous state can be damped from and passes a negative deltaTime to UpdateCameraState if not.
 * Activation numbers order cameras of equal priority.
 */
#include "engine/camera/VirtualCameraBase.h"

#include "engine/camera/CameraManager.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

Transform* VirtualCameraBase::follow() const {
    if (Transform* own = _follow.get()) return own;
    if (CameraManager* parent = parentCamera()) return parent->follow();
    return nullptr;
}

Transform* VirtualCameraBase::lookAt() const {
    if (Transform* own = _lookAt.get()) return own;
    if (CameraManager* parent = parentCamera()) return parent->lookAt();
    return nullptr;
}

bool VirtualCameraBase::isLive() const {
    auto* system = gameObject().world().FindSystem<CameraSystem>();
    return system && system->IsLive(*this);
}

CameraManager* VirtualCameraBase::parentCamera() const {
    // The search begins at the parent, so a manager does not find itself.
    Transform* parent = transform().parent();
    return parent ? parent->gameObject().GetComponentInParent<CameraManager>() : nullptr;
}

void VirtualCameraBase::Prioritize() {
    _activation = gameObject().world().System<CameraSystem>().NextActivation();
}

void VirtualCameraBase::UpdateCameraStateOnce(const Vector3& worldUp, float deltaTime) {
    int frame = Time::frameCount();
    if (_updatedFrame == frame) return;
    // A camera that missed a frame has no valid previous state to damp from.
    if (_updatedFrame != frame - 1) _previousStateValid = false;
    // Set before the update, so a nested call in the same frame returns at once.
    _updatedFrame = frame;
    // A camera last updated in frame 10 and next in frame 12 gets -1 and snaps.
    UpdateCameraState(worldUp, _previousStateValid ? deltaTime : -1.0f);
    _previousStateValid = true;
}

void VirtualCameraBase::OnTransitionFromCamera(VirtualCameraBase*, const Vector3&, float) {}

void VirtualCameraBase::OnEnable() {
    auto& system = gameObject().world().System<CameraSystem>();
    // Sequence number and validity are set before registering, so the system sees current values.
    _activation = system.NextActivation();
    _previousStateValid = false;
    system.Register(*this);
}

void VirtualCameraBase::OnDisable() {
    // The system may already be gone, and then there is nothing to leave.
    if (auto* system = gameObject().world().FindSystem<CameraSystem>()) system->Unregister(*this);
}

} // namespace engine
