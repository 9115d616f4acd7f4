/*
 * Turns a camera's settings into matrices, pixel rectangles and rays, and converts points between
 * world, viewport and screen space. Screen conversions pass through viewport space by way of
 * pixelRect; viewport conversions apply the field of view or orthographic size along the camera's
 * local axes. Results are worked out on each call from the transform, the target's size and the
 * stored settings, so nothing needs refreshing after a change. Enabling a camera registers it with
 * its world's RenderSystem, and the static lookups read that list.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

Camera* Camera::main() {
    if (!World::HasCurrent()) return nullptr;
    auto* system = World::Current().FindSystem<RenderSystem>();
    if (!system) return nullptr;
    // List order decides between several tagged cameras; depth plays no part.
    for (Camera* camera : system->cameras()) {
        if (camera->gameObject().CompareTag(kMainCameraTag)) return camera;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    if (!World::HasCurrent()) return {};
    auto* system = World::Current().FindSystem<RenderSystem>();
    if (!system) return {};
    // Sorting a copy leaves the render system's own list in its order.
    std::vector<Camera*> result = system->cameras();
    std::stable_sort(result.begin(), result.end(),
                     [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    return result;
}

void Camera::SetFieldOfView(float degrees) {
    // NaN or infinity keeps the old angle. The clamp stays clear of 0 and 180 degrees, where the
    // half-angle tangent used below reaches zero or runs off to infinity.
    if (!std::isfinite(degrees)) return;
    _fieldOfView = Mathf::Clamp(degrees, 1.0f, 179.0f);
}

Rect Camera::pixelRect() const {
    float w = static_cast<float>(_target ? _target->width() : Screen::width());
    float h = static_cast<float>(_target ? _target->height() : Screen::height());
    float x0 = Mathf::Clamp01(_rect.x), y0 = Mathf::Clamp01(_rect.y);
    // The edges are clamped, not the size, so a rect hanging off the target is cut: x -0.25 with
    // width 0.5 on an 800 pixel target gives x 0 and width 200. A negative width ends up as 0.
    float x1 = Mathf::Clamp01(_rect.x + _rect.width), y1 = Mathf::Clamp01(_rect.y + _rect.height);
    return Rect(x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h);
}

int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}
int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    // Zero means "not set by hand", so the rect decides: 800 by 600 gives 1.33. An empty rect
    // gives 1 instead of dividing by zero.
    if (_aspect > 0) return _aspect;
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    const Transform& t = transform();
    // Scale is fixed at one, so a scaled object or parent does not stretch the view.
    return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return cameraToWorldMatrix().inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    float a = aspect();
    if (_orthographic) {
        float h = _orthographicSize;
        // The size is half the height: 5 with an aspect of 2 spans -10..10 by -5..5.
        return Matrix4x4::Ortho(-h * a, h * a, -h, h, _near, _far);
    }
    return Matrix4x4::Perspective(_fieldOfView, a, _near, _far);
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Transform& t = transform();
    Quaternion rotation = t.rotation();
    float nx = viewport.x * 2 - 1;
    float ny = viewport.y * 2 - 1;
    float a = aspect();
    if (_orthographic) {
        // Orthographic rays are parallel: the viewport point shifts the origin and leaves the
        // direction alone.
        Vector3 local(nx * _orthographicSize * a, ny * _orthographicSize, _near);
        return Ray(t.position() + rotation * local, rotation * Vector3::forward);
    }
    float tanHalf = std::tan(_fieldOfView * 0.5f * Mathf::Deg2Rad);
    // With z at 1, scaling by the near distance below lands exactly on the near plane; only the
    // direction is normalised.
    Vector3 local(nx * tanHalf * a, ny * tanHalf, 1.0f);
    Vector3 direction = rotation * local.Normalized();
    // From the near plane, along the line through the eye.
    return Ray(t.position() + rotation * (local * _near), direction);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    float a = aspect();
    if (_orthographic) {
        return Vector3(view.x / (_orthographicSize * a) * 0.5f + 0.5f,
                       view.y / _orthographicSize * 0.5f + 0.5f, view.z);
    }
    float tanHalf = std::tan(_fieldOfView * 0.5f * Mathf::Deg2Rad);
    float z = view.z;
    // Behind the eye the division flips the point, as projection does.
    float depth = std::fabs(z) < 1e-12f ? 1e-12f : z;
    // At 90 degrees and aspect 1, a view point (1, 0, 2) gives nx 0.5, hence viewport x 0.75.
    float nx = view.x / (depth * tanHalf * a);
    float ny = view.y / (depth * tanHalf);
    return Vector3(nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Transform& t = transform();
    float nx = viewport.x * 2 - 1;
    float ny = viewport.y * 2 - 1;
    float a = aspect();
    Vector3 local;
    if (_orthographic) {
        local = Vector3(nx * _orthographicSize * a, ny * _orthographicSize, viewport.z);
    } else {
        float tanHalf = std::tan(_fieldOfView * 0.5f * Mathf::Deg2Rad);
        // Undoes WorldToViewportPoint: the view widens with distance, so x and y scale with z, and
        // z 0 gives the eye itself.
        local = Vector3(nx * tanHalf * a * viewport.z, ny * tanHalf * viewport.z, viewport.z);
    }
    return t.position() + t.rotation() * local;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    Rect r = pixelRect();
    // An empty rect divides by 1, which keeps the result finite.
    float w = r.width > 0 ? r.width : 1.0f;
    float h = r.height > 0 ? r.height : 1.0f;
    return Vector3((screen.x - r.x) / w, (screen.y - r.y) / h, screen.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    Rect r = pixelRect();
    return Vector3(r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

void Camera::OnEnable() {
    gameObject().world().System<RenderSystem>().Register(*this);
}

void Camera::OnDisable() {
    if (auto* system = gameObject().world().FindSystem<RenderSystem>()) system->Unregister(*this);
}

} // namespace engine
