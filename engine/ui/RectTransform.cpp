/*
 * Works out a rectangle from anchors, pivot, anchored position and size delta, and writes the
 * result into the Transform's local position. The setters store a value and call ApplyLayout,
 * which places this rect and then descends through its children. Sizes are not stored: rect()
 * derives them on request from the parent's rect, climbing until it meets a canvas-driven rect or
 * an object whose parent has no RectTransform. The static functions go the other way, from a
 * screen point to local coordinates.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Ray.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

#include <cmath>

namespace engine {

void RectTransform::SetAnchorMin(const Vector2& value) {
    _anchorMin = value;
    ApplyLayout();
}
void RectTransform::SetAnchorMax(const Vector2& value) {
    _anchorMax = value;
    ApplyLayout();
}
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
    _anchorMin = min;
    _anchorMax = max;
    // Setting both anchors before the call costs one layout pass over the subtree instead of two.
    ApplyLayout();
}
void RectTransform::SetPivot(const Vector2& value) {
    _pivot = value;
    ApplyLayout();
}
void RectTransform::SetAnchoredPosition(const Vector2& value) {
    _anchoredPosition = value;
    ApplyLayout();
}
void RectTransform::SetSizeDelta(const Vector2& value) {
    _sizeDelta = value;
    ApplyLayout();
}

Vector2 RectTransform::offsetMin() const {
    return _anchoredPosition - Vector2::Scale(_sizeDelta, _pivot);
}
Vector2 RectTransform::offsetMax() const {
    return _anchoredPosition + Vector2::Scale(_sizeDelta, Vector2::one - _pivot);
}

// Moves the lower-left corner while the upper-right stays put: the size shrinks by the offset and
// the pivot takes up its (1 - pivot) share. With size 100, pivot 0.5 and position 0, raising the
// minimum from -50 to -30 gives size 80 and position 10, so the maximum is still 50.
void RectTransform::SetOffsetMin(const Vector2& value) {
    Vector2 offset = value - offsetMin();
    _sizeDelta -= offset;
    _anchoredPosition += Vector2::Scale(offset, Vector2::one - _pivot);
    ApplyLayout();
}

void RectTransform::SetOffsetMax(const Vector2& value) {
    Vector2 offset = value - offsetMax();
    _sizeDelta += offset;
    _anchoredPosition += Vector2::Scale(offset, _pivot);
    ApplyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = axis == Axis::Horizontal ? 0 : 1;
    Vector2 parent = ParentSize(nullptr);
    // The anchors already span part of the parent, so sizeDelta holds the remainder: size 300 in a
    // parent 400 wide with anchors 0 and 0.5 stores 100.
    _sizeDelta[i] = size - parent[i] * (_anchorMax[i] - _anchorMin[i]);
    ApplyLayout();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchor = end ? 1.0f : 0.0f;
    _anchorMin[i] = anchor;
    _anchorMax[i] = anchor;
    _sizeDelta[i] = size;
    // Both anchors lie on the edge, so the position is the pivot's distance from it, negative for
    // top and right. Inset 10, size 100 and pivot 0.5 from the right give -60, which puts the
    // right side at -10.
    _anchoredPosition[i] = end ? -inset - size * (1 - _pivot[i]) : inset + size * _pivot[i];
    ApplyLayout();
}

RectTransform* RectTransform::parentRect() const {
    Transform* parent = transform().parent();
    return parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::ParentSize(Rect* parentRect) const {
    RectTransform* parent = this->parentRect();
    Rect r = parent ? parent->rect() : Rect();
    if (parentRect) *parentRect = r;
    return r.size();
}

Rect RectTransform::rect() const {
    Vector2 size = _sizeDelta;
    // A canvas-driven rect takes sizeDelta as its whole size and ignores the anchors.
    if (!_drivenByCanvas) {
        Vector2 parent = ParentSize(nullptr);
        size = Vector2::Scale(_anchorMax - _anchorMin, parent) + _sizeDelta;
    }
    return Rect(-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    std::array<Vector3, 4> corners = GetLocalCorners();
    for (Vector3& c : corners)
        c = transform().TransformPoint(c);
    return corners;
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    // Keeps climbing after a match, so the topmost canvas wins.
    for (const Transform* node = &transform(); node; node = node->parent()) {
        if (Canvas* c = node->gameObject().GetComponent<Canvas>()) found = c;
    }
    return found;
}

void RectTransform::LayoutSelf() {
    if (_drivenByCanvas) return;
    Rect parent;
    bool hasParent = parentRect() != nullptr;
    ParentSize(&parent);
    Vector2 position = _anchoredPosition;
    // Without a parent rect the anchors have nothing to refer to, and the anchored position is
    // used as it is.
    if (hasParent) {
        Vector2 lo = parent.PointAt(_anchorMin);
        Vector2 hi = parent.PointAt(_anchorMax);
        position = lo + Vector2::Scale(hi - lo, _pivot) + _anchoredPosition;
    }
    Transform& t = transform();
    Vector3 current = t.localPosition();
    if (current.x != position.x || current.y != position.y)
        t.SetLocalPosition(Vector3(position.x, position.y, current.z));
}

void RectTransform::ApplyLayout() {
    LayoutSelf();
    for (Transform* child : transform().children()) {
        // A child without a RectTransform ends the descent on that branch, so rects deeper down
        // are not reached from here.
        if (RectTransform* rt = child->gameObject().GetComponent<RectTransform>()) rt->ApplyLayout();
    }
}

bool RectTransform::ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                       const Camera* camera, Vector2& localPoint) {
    const Transform& t = rect.transform();
    // Without a camera the ray starts 1000 units before the rect's z and runs along forward
    // through the screen pixel.
    Ray ray = camera ? camera->ScreenPointToRay(screenPoint)
                     : Ray(Vector3(screenPoint.x, screenPoint.y, t.position().z - 1000.0f), Vector3::forward);
    Vector3 normal = t.rotation() * Vector3::forward;
    float denominator = Vector3::Dot(normal, ray.direction);
    // The ray runs nearly parallel to the rect's plane, so there is no usable crossing point. On
    // failure localPoint keeps its old value.
    if (std::fabs(denominator) < 1e-6f) return false;
    float distance = Vector3::Dot(t.position() - ray.origin, normal) / denominator;
    if (distance < 0) return false;
    Vector3 local = t.InverseTransformPoint(ray.GetPoint(distance));
    localPoint = Vector2(local.x, local.y);
    return true;
}

bool RectTransform::RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                                 const Camera* camera) {
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
           rect.rect().Contains(local);
}

GameObject& CreateUIObject(std::string_view name, Transform* parent) {
    GameObject& object = GameObject::Create(name, parent);
    object.AddComponent<RectTransform>();
    return object;
}

RectTransform& GetRectTransform(GameObject& object) {
    if (RectTransform* rect = object.GetComponent<RectTransform>()) return *rect;
    return object.AddComponent<RectTransform>();
}

} // namespace engine
