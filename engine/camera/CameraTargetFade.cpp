/*
 * Fades a body's renderers by the camera's distance from a capsule around it. Refresh runs on the
 * brain's moved event, after the camera has its new pose, and passes the fade to Apply. Apply
 * caches the renderers and the last fade, so frames without a change touch no renderer.
 */
#include "engine/camera/CameraTargetFade.h"

#include "engine/camera/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

#include <cmath>
#include <vector>

namespace engine {

void CameraTargetFade::OnEnable() {
    if (CameraBrain* brain = GetComponent<CameraBrain>()) {
        _brain = Ref<CameraBrain>(brain);
        _moved = brain->moved.Add(*this, [this] { Refresh(); });
    }
}

void CameraTargetFade::OnDisable() {
    if (CameraBrain* brain = _brain.get()) brain->moved.Remove(_moved);
    _brain = Ref<CameraBrain>();
    // Shows the body fully again, since no further refresh will come.
    Apply(1);
}

float CameraTargetFade::DistanceToBody(const Vector3& point) const {
    const Transform* t = body.get();
    if (!t) return INFINITY;
    const Vector3 centre = t->TransformPoint(bodyCenter);
    const Vector3 up = t->up();
    // Half the capsule's inner segment: by default 0.9 - 0.3 = 0.6 m. A height below two radii
    // gives 0, which makes the body a sphere.
    const float half = Mathf::Max(0.0f, bodyHeight * 0.5f - bodyRadius);
    const float along = Mathf::Clamp(Vector3::Dot(point - centre, up), -half, half);
    return Vector3::Distance(point, centre + up * along) - bodyRadius;
}

void CameraTargetFade::Refresh() {
    const float distance = DistanceToBody(transform().position());
    // The minimum span avoids dividing by zero when both distances are equal. By default, 0.5 m
    // off the surface gives 0.3 / 0.6 = 0.5.
    const float span = Mathf::Max(1e-3f, fadeStart - fadeEnd);
    Apply(std::isfinite(distance) ? Mathf::Clamp01((distance - fadeEnd) / span) : 1.0f);
}

void CameraTargetFade::Apply(float fade) {
    _fade = fade;
    Transform* root = renderersRoot.get();
    if (!root) {
        _renderers.clear();
        _gatheredRoot = nullptr;
        return;
    }
    // Skins and weapons come and go under the root: gathered again whenever a component
    // or a transform's parent changed anywhere.
    if (root != _gatheredRoot || _componentEpoch != GameObject::componentEpoch() ||
        _hierarchyEpoch != Transform::hierarchyEpoch()) {
        std::vector<Renderer*> renderers;
        root->gameObject().GetComponentsInChildren<Renderer>(renderers, true);
        _renderers.assign(renderers.begin(), renderers.end());
        _gatheredRoot = root;
        _componentEpoch = GameObject::componentEpoch();
        _hierarchyEpoch = Transform::hierarchyEpoch();
        // No clamped fade equals -1, so newly gathered renderers receive the current fade even
        // when it has not changed.
        _applied = -1;
    }
    if (fade == _applied) return;
    _applied = fade;
    for (const Ref<Renderer>& renderer : _renderers) {
        if (Renderer* r = renderer.get()) r->SetFade(fade);
    }
}

} // namespace engine
