/*
 * Holds a value in a range and shows it by moving the anchors of the fill and handle rects.
 * Presses and drags go through FollowPointer, which turns the pointer position into a fraction and
 * passes it on to SetNormalizedValue and Set. The setters all end in Set, which clamps, rounds,
 * redraws and then notifies.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

void Slider::SetMinValue(float value) {
    _min = value;
    // Runs the current value through the new range, which can change it and raise onValueChanged.
    Set(_value, true);
}

void Slider::SetMaxValue(float value) {
    _max = value;
    Set(_value, true);
}

void Slider::SetValue(float value) {
    Set(value, true);
}
void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

float Slider::normalizedValue() const {
    if (Mathf::Approximately(_min, _max)) return 0;
    return Mathf::InverseLerp(_min, _max, _value);
}

void Slider::SetNormalizedValue(float value) {
    SetValue(Mathf::Lerp(_min, _max, value));
}

void Slider::Set(float value, bool notify) {
    // The limits are sorted first, because min may be set above max.
    float lo = Mathf::Min(_min, _max), hi = Mathf::Max(_min, _max);
    float next = Mathf::Clamp(value, lo, hi);
    if (wholeNumbers) next = std::round(next);
    bool changed = next != _value;
    _value = next;
    // Redraws even when the value is the same, since a changed range shifts its fraction.
    // Listeners run last and see the new state.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(_value);
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = (direction == Direction::BottomToTop || direction == Direction::TopToBottom) ? 1 : 0;
    if (RectTransform* fill = fillRect.get()) {
        Vector2 min = fill->anchorMin(), max = fill->anchorMax();
        // Reversed directions fill from the far end: at t 0.25 the fill spans 0.75 to 1 and the
        // handle sits at 0.75.
        min[axis] = reversed ? 1 - t : 0;
        max[axis] = reversed ? 1 : t;
        fill->SetAnchors(min, max);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 min = handle->anchorMin(), max = handle->anchorMax();
        float at = reversed ? 1 - t : t;
        min[axis] = at;
        max[axis] = at;
        handle->SetAnchors(min, max);
    }
}

void Slider::FollowPointer(const PointerEventData& data) {
    // The area the handle (or the fill) moves in; the slider itself without either.
    RectTransform* area = nullptr;
    // The handle's anchors are fractions of its parent, so the pointer is measured in that same
    // rect.
    if (RectTransform* handle = handleRect.get()) area = handle->parentRect();
    if (!area) {
        if (RectTransform* fill = fillRect.get()) area = fill->parentRect();
    }
    if (!area) area = &GetRectTransform(gameObject());
    Vector2 local;
    if (!RectTransform::ScreenPointToLocalPointInRectangle(*area, data.position, data.pressEventCamera,
                                                           local))
        return;
    Rect r = area->rect();
    int axis = (direction == Direction::BottomToTop || direction == Direction::TopToBottom) ? 1 : 0;
    float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    // Local points are relative to the pivot, so the rect's start is subtracted: local.x -50 in a
    // rect from -100, 200 wide, gives 0.25.
    float t = ((axis == 0 ? local.x - r.x : local.y - r.y)) / size;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    SetNormalizedValue(Mathf::Clamp01(t));
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (!IsInteractable() || data.button != PointerButton::Left) return;
    FollowPointer(data);
}

void Slider::OnDrag(PointerEventData& data) {
    if (!IsInteractable() || data.button != PointerButton::Left) return;
    FollowPointer(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
    // Lets the first movement start the drag, with no dead zone.
    data.useDragThreshold = false;
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

} // namespace engine
