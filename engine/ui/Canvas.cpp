/*
 * Fits a root overlay canvas's rect and transform to the screen and works out the scale between
 * canvas units and pixels. OnEnable registers the canvas with the UISystem and forces a first
 * UpdateRootLayout; unforced calls after that return early while screen size and scale match the
 * cached values. CanvasScaler only computes a number, which UpdateRootLayout reads, caches and
 * applies.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <cmath>

namespace engine {

bool Canvas::isRootCanvas() const {
    for (Transform* node = transform().parent(); node; node = node->parent()) {
        if (node->gameObject().GetComponent<Canvas>()) return false;
    }
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* node = transform().parent(); node; node = node->parent()) {
        // Keeps overwriting on the way up, so the topmost canvas wins rather than the nearest.
        if (Canvas* c = node->gameObject().GetComponent<Canvas>()) root = c;
    }
    return root;
}

Camera* Canvas::eventCamera() const {
    if (renderMode == CanvasRenderMode::ScreenSpaceOverlay) return nullptr;
    if (Camera* camera = worldCamera.get()) return camera;
    return Camera::main();
}

RectTransform& Canvas::rectTransform() {
    return GetRectTransform(gameObject());
}

void Canvas::ForceUpdateCanvases() {
    if (!World::HasCurrent()) return;
    World::Current().System<UISystem>().UpdateLayout(true);
}

bool Canvas::UpdateRootLayout(bool force) {
    RectTransform& rect = rectTransform();
    bool root = isRootCanvas() && renderMode == CanvasRenderMode::ScreenSpaceOverlay;
    if (!root) {
        // The flag marks a rect this canvas was driving. Clearing it makes the hand-back run once,
        // and driving resumes with a full layout if the canvas becomes a root overlay again.
        if (rect._drivenByCanvas) {
            rect._drivenByCanvas = false;
            rect.ApplyLayout();
        }
        _scale = 1;
        return false;
    }
    int width = Screen::width(), height = Screen::height();
    float scale = 1;
    if (const CanvasScaler* scaler = GetComponent<CanvasScaler>())
        scale = scaler->ComputeScale(Vector2(static_cast<float>(width), static_cast<float>(height)));
    // The scale is compared too, because scaler settings can change while the screen size stays
    // the same.
    if (!force && rect._drivenByCanvas && width == _lastWidth && height == _lastHeight && scale == _scale)
        return false;
    _lastWidth = width;
    _lastHeight = height;
    _scale = scale;
    rect._drivenByCanvas = true;
    // The fields are written directly, so the single ApplyLayout below sees them all together.
    rect._pivot = Vector2(0.5f, 0.5f);
    rect._anchorMin = Vector2::zero;
    rect._anchorMax = Vector2::zero;
    rect._anchoredPosition = Vector2::zero;
    rect._sizeDelta = Vector2(static_cast<float>(width) / scale, static_cast<float>(height) / scale);
    Transform& t = transform();
    // With a centred pivot, placing the canvas at half the screen puts its bottom-left corner on
    // pixel (0, 0). At 1600x1200 and scale 2 the rect is 800x600, sits at (800, 600) and spans the
    // full screen once scaled.
    t.SetLocalPositionAndRotation(
        Vector3(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f, 0),
        Quaternion::identity);
    t.SetLocalScale(Vector3(scale, scale, 1));
    rect.ApplyLayout();
    return true;
}

void Canvas::Awake() {
    GetRectTransform(gameObject());
}

void Canvas::OnEnable() {
    auto& system = gameObject().world().System<UISystem>();
    system.Register(*this);
    UpdateRootLayout(true);
}

void Canvas::OnDisable() {
    if (auto* system = gameObject().world().FindSystem<UISystem>()) system->Unregister(*this);
}

float CanvasScaler::ComputeScale(const Vector2& screen) const {
    // A zero or negative factor counts as 1, since UpdateRootLayout divides by the result.
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    float rw = referenceResolution.x > 0 ? referenceResolution.x : 1.0f;
    float rh = referenceResolution.y > 0 ? referenceResolution.y : 1.0f;
    float sx = screen.x / rw, sy = screen.y / rh;
    float scale = 1;
    switch (screenMatchMode) {
    case ScreenMatchMode::MatchWidthOrHeight: {
        float t = Mathf::Clamp01(matchWidthOrHeight);
        // Blending logarithms makes doubling and halving cancel out: sx = 2 and sy = 0.5 at t =
        // 0.5 give 2^0 = 1, where a linear blend would give 1.25.
        scale = std::pow(2.0f, Mathf::LerpUnclamped(std::log2(sx), std::log2(sy), t));
        break;
    }
    case ScreenMatchMode::Expand:
        scale = Mathf::Min(sx, sy);
        break;
    case ScreenMatchMode::Shrink:
        scale = Mathf::Max(sx, sy);
        break;
    }
    // Catches a zero-sized screen; the test is also false for NaN, so that becomes 1 as well.
    return scale > 1e-6f ? scale : 1.0f;
}

} // namespace engine
