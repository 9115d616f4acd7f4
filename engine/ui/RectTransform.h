#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector.h"
#include "engine/render/Rect.h"

#include <array>
#include <string_view>

namespace engine {

class Camera;
class Canvas;
class GameObject;
class Transform;

// The rectangle of an interface object, relative to its parent's rectangle. The
// anchors are points of the parent's rect (0..1 on each axis); anchoredPosition is
// where the pivot sits relative to the anchor reference point (the anchors' rect
// evaluated at the pivot); sizeDelta is how much bigger the rect is than the anchors'
// span. With both anchors equal, sizeDelta is simply the size.
//
// Layout writes the object's Transform local position (x, y; z is left alone), so the
// transform hierarchy carries the interface: under an overlay canvas, world positions
// are screen pixels. Changing a value lays out this rect and everything under it at
// once; rotation and scale come from the Transform.
class RectTransform final : public Component {
public:
    enum class Axis { Horizontal, Vertical };
    enum class Edge { Left, Right, Top, Bottom };

    const Vector2& anchorMin() const { return _anchorMin; }
    void SetAnchorMin(const Vector2& value);
    const Vector2& anchorMax() const { return _anchorMax; }
    void SetAnchorMax(const Vector2& value);
    void SetAnchors(const Vector2& min, const Vector2& max);
    const Vector2& pivot() const { return _pivot; }
    void SetPivot(const Vector2& value);
    const Vector2& anchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(const Vector2& value);
    const Vector2& sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(const Vector2& value);
    // The rect's corners relative to the anchors' corners.
    Vector2 offsetMin() const;
    void SetOffsetMin(const Vector2& value);
    Vector2 offsetMax() const;
    void SetOffsetMax(const Vector2& value);
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // In local units, relative to the pivot.
    Rect rect() const;
    Vector2 size() const { return rect().size(); }
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetWorldCorners() const;
    std::array<Vector3, 4> GetLocalCorners() const;

    RectTransform* parentRect() const;
    // The root canvas above (this object included), or none.
    Canvas* canvas() const;

    // Writes the local positions of this rect and every rect below it.
    void ApplyLayout();

    // Screen point to a point in this rect's local space (relative to its pivot);
    // `camera` is the world-space canvas's camera, none for overlay canvases. False
    // when the point does not map (behind a world-space canvas's plane).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                   const Camera* camera, Vector2& localPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                             const Camera* camera = nullptr);

    void Awake() override { ApplyLayout(); }
    void OnTransformParentChanged() override { ApplyLayout(); }

private:
    friend class Canvas;
    void LayoutSelf();
    Vector2 ParentSize(Rect* parentRect) const;

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _anchoredPosition;
    Vector2 _sizeDelta{100, 100};
    bool _drivenByCanvas = false;
};

// A new interface object: a GameObject with a RectTransform, under `parent`.
GameObject& CreateUIObject(std::string_view name, Transform* parent = nullptr);
RectTransform& GetRectTransform(GameObject& object);

} // namespace engine
