#pragma once

#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Ray.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderTexture.h"

#include <memory>
#include <vector>

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// What the renderer draws the world through. Screen coordinates are pixels with
// (0, 0) at the bottom-left of the camera's target (y grows upward); viewport
// coordinates run 0..1 over the camera's rect; in both, z is the distance in front
// of the camera along its forward axis.
class Camera final : public Component {
public:
    Camera() = default;

    // The first enabled camera (on an active object) whose object is tagged
    // "MainCamera", or nullptr.
    static Camera* main();
    static constexpr const char* kMainCameraTag = "MainCamera";
    // Every enabled camera, in drawing order (by depth, then by creation).
    static std::vector<Camera*> allCameras();

    // Vertical field of view in degrees (clamped to 1..179).
    float fieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees);
    float nearClipPlane() const { return _near; }
    void SetNearClipPlane(float value) { _near = value; }
    float farClipPlane() const { return _far; }
    void SetFarClipPlane(float value) { _far = value; }
    bool orthographic() const { return _orthographic; }
    void SetOrthographic(bool value) { _orthographic = value; }
    // Half the vertical size of the view in orthographic mode.
    float orthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float value) { _orthographicSize = value; }

    // Width over height of the pixel rect, unless set by hand.
    float aspect() const;
    void SetAspect(float value) { _aspect = value; }
    void ResetAspect() { _aspect = 0; }

    // Normalised viewport rect on the target (0, 0, 1, 1 = all of it).
    const Rect& rect() const { return _rect; }
    void SetRect(const Rect& value) { _rect = value; }
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // Higher depths draw later (on top).
    float depth() const { return _depth; }
    void SetDepth(float value) { _depth = value; }
    CameraClearFlags clearFlags() const { return _clearFlags; }
    void SetClearFlags(CameraClearFlags flags) { _clearFlags = flags; }
    const Color& backgroundColor() const { return _background; }
    void SetBackgroundColor(const Color& color) { _background = color; }
    // Layers drawn (bit per layer; -1 = all).
    int cullingMask() const { return _cullingMask; }
    void SetCullingMask(int mask) { _cullingMask = mask; }
    // Draws into a texture instead of the screen.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return _target; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { _target = std::move(texture); }

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    Matrix4x4 projectionMatrix() const;

    Ray ScreenPointToRay(const Vector3& screenPoint) const;
    Ray ScreenPointToRay(const Vector2& screenPoint) const { return ScreenPointToRay(Vector3(screenPoint)); }
    Ray ViewportPointToRay(const Vector3& viewportPoint) const;
    Ray ViewportPointToRay(const Vector2& viewportPoint) const {
        return ViewportPointToRay(Vector3(viewportPoint));
    }
    Vector3 WorldToScreenPoint(const Vector3& worldPoint) const;
    Vector3 WorldToViewportPoint(const Vector3& worldPoint) const;
    Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewportPoint) const;
    Vector3 ScreenToViewportPoint(const Vector3& screenPoint) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewportPoint) const;

    void OnEnable() override;
    void OnDisable() override;

    // Creation order, to keep drawing order stable among equal depths.
    uint64_t sequence() const { return _sequence; }

private:
    friend class RenderSystem;
    float _fieldOfView = 60;
    float _near = 0.3f;
    float _far = 1000;
    bool _orthographic = false;
    float _orthographicSize = 5;
    float _aspect = 0;
    Rect _rect{0, 0, 1, 1};
    float _depth = 0;
    CameraClearFlags _clearFlags = CameraClearFlags::Skybox;
    Color _background{0.19f, 0.30f, 0.47f, 1.0f};
    int _cullingMask = -1;
    std::shared_ptr<RenderTexture> _target;
    uint64_t _sequence = 0;
};

} // namespace engine
