/*
 * Turns the virtual cameras' states into the pose and lens of the real camera. While enabled, a
 * brain is registered with CameraSystem, which calls ManualUpdate. That picks the live camera,
 * starts or advances a blend and passes the result to Apply. Apply also keeps the result in
 * _state, which is where a blend starts when it interrupts another.
 */
#include "engine/camera/CameraBrain.h"

#include "engine/camera/CameraManager.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace engine {

bool CameraBrain::IsLive(const VirtualCameraBase& camera) const {
    if (_active.get() == &camera) return true;
    return _blend && _blend->from.get() == &camera;
}

CameraBlendDefinition CameraBrain::BlendFor(const VirtualCameraBase* from,
                                            const VirtualCameraBase* to) const {
    // A missing camera has an empty name, so an entry using kAnyCamera on that side still matches
    // it.
    std::string fromName = from ? from->gameObject().name() : std::string();
    std::string toName = to ? to->gameObject().name() : std::string();
    const CustomBlend* anyMatch = nullptr;
    for (const CustomBlend& custom : customBlends) {
        bool fromExact = custom.from == fromName, toExact = custom.to == toName;
        bool fromAny = custom.from == kAnyCamera, toAny = custom.to == kAnyCamera;
        if (fromExact && toExact) return custom.blend;
        // The first wildcard match is only remembered, because an exact pair further down still
        // wins. With entries any to B (1 s) and then A to B (0.5 s), going from A to B takes 0.5 s
        // and from C to B takes 1 s.
        if (!anyMatch && (fromExact || fromAny) && (toExact || toAny)) anyMatch = &custom;
    }
    return anyMatch ? anyMatch->blend : defaultBlend;
}

void CameraBrain::ManualUpdate(float deltaTime) {
    Vector3 up = worldUpOverride ? worldUpOverride->up() : Vector3::up;
    auto& system = gameObject().world().System<CameraSystem>();
    VirtualCameraBase* previous = _active.get();
    VirtualCameraBase* next = HighestPriority(system.TopLevelCameras());
    if (next != previous) {
        CameraBlendDefinition definition = BlendFor(previous, next);
        if (previous && next && _hasState && !definition.isCut()) {
            CameraBlend blend;
            if (_blend) {
                // Interrupting a blend: start from where the view is now.
                blend.fromState = _state;
            } else {
                // Keeping the reference lets the outgoing camera go on moving during the blend;
                // fromState holds its latest pose for when the reference is empty.
                blend.from = previous;
                blend.fromState = previous->state();
            }
            blend.to = next;
            blend.definition = definition;
            _blend = blend;
        } else {
            _blend.reset();
        }
        if (next) next->OnTransitionFromCamera(previous, up, deltaTime);
        _active = next;
        cameraActivated.Invoke(next, previous);
    }
    // Without a camera Apply is skipped, so the transform and lens keep their last values and
    // moved is not raised.
    if (!next) {
        _blend.reset();
        return;
    }
    next->UpdateCameraStateOnce(up, deltaTime);
    CameraState result = next->state();
    if (_blend) {
        _blend->timeInBlend += deltaTime;
        VirtualCameraBase* from = _blend->from.get();
        if (from && from != next) {
            from->UpdateCameraStateOnce(up, deltaTime);
            _blend->fromState = from->state();
        }
        if (_blend->isComplete())
            _blend.reset();
        else
            result = CameraState::Lerp(_blend->fromState, result, _blend->weight());
    }
    Apply(result);
}

void CameraBrain::Apply(const CameraState& state) {
    _state = state;
    _hasState = true;
    transform().SetPositionAndRotation(state.finalPosition(), state.finalOrientation());
    if (Camera* camera = GetComponent<Camera>()) {
        camera->SetFieldOfView(state.lens.fieldOfView);
        camera->SetNearClipPlane(state.lens.nearClipPlane);
        camera->SetFarClipPlane(state.lens.farClipPlane);
    }
    // Raised last, so listeners read this frame's transform and lens.
    moved.Invoke();
}

void CameraBrain::OnEnable() {
    gameObject().world().System<CameraSystem>().Register(*this);
}

void CameraBrain::OnDisable() {
    if (auto* system = gameObject().world().FindSystem<CameraSystem>()) system->Unregister(*this);
    // _active is kept, so enabling the brain again with the same camera on top raises no
    // cameraActivated.
    _blend.reset();
}

} // namespace engine
