/*
 * Turns clicks from the widgets' action map into raycasts against the world. Start subscribes to
 * the pointer position and the click, OnClick does the cast, and OnDestroy removes both
 * subscriptions.
 */
#include "interface/controls/RaycastPanel.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "world/triggers/RaycastInteractionTarget.h"

using namespace engine;

void RaycastPanel::Start() {
    // The main camera is only a fallback for an unset reference.
    if (!_camera) _camera = Ref<Camera>(Camera::main());
    Korvane::GameControls* controls = GameControls();
    if (!controls) return;
    _position = controls->Player().Position().performed.Add(
        this, [this](InputAction::CallbackContext& c) { _clickPos = c.ReadValue<Vector2>(); });
    _click = controls->Player().Click().performed.Add(this, [this](InputAction::CallbackContext&) {
        // A press that arrives in the same frame as its position reads the newest one.
        if (Korvane::GameControls* own = GameControls())
            _clickPos = own->Player().Position().ReadValue<Vector2>();
        OnClick(_clickPos);
    });
}

void RaycastPanel::OnDestroy() {
    if (Korvane::GameControls* controls = GameControls()) {
        // The action map is shared and can outlive this panel, so its handlers must be taken off.
        controls->Player().Position().performed.Remove(_position);
        controls->Player().Click().performed.Remove(_click);
    }
}

void RaycastPanel::OnClick(const Vector2& position) {
    Camera* camera = _camera.get();
    if (!camera) return;
    RaycastHit hit;
    // Triggers are ignored, but any other collider in the mask blocks: a nearer one without a
    // target hides a target behind it.
    if (!Physics::Raycast(camera->ScreenPointToRay(position), hit, _raycastDistance, _layerMask.value,
                          QueryTriggerInteraction::Ignore))
        return;
    // The collider may sit on a child of the target's object.
    if (auto* target = hit.collider->GetComponentInParent<RaycastInteractionTarget>()) target->Activate();
}
