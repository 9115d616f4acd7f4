#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"

namespace engine {

class Camera;
class RectTransform;

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };

// The root of an interface tree. An overlay canvas covers the screen: its rect is the
// screen size divided by its scale factor (from a CanvasScaler on the same object, 1
// without one), and its transform places the tree in screen pixels. A world-space
// canvas keeps the rect and transform it is given and is seen through worldCamera
// (the main camera when none is set). Canvases draw in sortingOrder (higher on top);
// a canvas under another canvas is an ordinary part of its parent's tree.
class Canvas final : public Component {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    Ref<Camera> worldCamera;

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    float scaleFactor() const { return _scale; }
    // The camera that sees a world-space canvas (none for overlays).
    Camera* eventCamera() const;
    RectTransform& rectTransform();
    // Lays out every root canvas now (the interface does it each frame anyway).
    static void ForceUpdateCanvases();

    // Refreshes the root rect from the screen; true when it changed.
    bool UpdateRootLayout(bool force = false);
    uint64_t sequence() const { return _sequence; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float _scale = 1;
    int _lastWidth = -1, _lastHeight = -1;
    uint64_t _sequence = 0;
    friend class UISystem;
};

// Scales an overlay canvas with the screen. ScaleWithScreenSize: the scale is the
// screen over referenceResolution, per axis, blended in log space by
// matchWidthOrHeight (0 = width decides, 1 = height decides).
class CanvasScaler final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;
    float referencePixelsPerUnit = 100;

    float ComputeScale(const Vector2& screenSize) const;
};

} // namespace engine
