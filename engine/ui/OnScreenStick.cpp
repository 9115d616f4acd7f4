/*
 * Turns pointer gestures into control values. For the stick, Start records the rest position, a
 * press records where the pointer landed, and each drag moves the handle and sends its offset from
 * that point; release restores both. Pointer positions are converted into the parent's space,
 * which stays put while the handle moves.
 */
#include "engine/ui/OnScreenStick.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

namespace engine {

void OnScreenStick::Start() {
    if (auto* rect = gameObject().GetComponent<RectTransform>()) _rest = rect->anchoredPosition();
}

bool OnScreenStick::LocalPoint(const PointerEventData& data, Vector2& local) {
    auto* rect = gameObject().GetComponent<RectTransform>();
    RectTransform* parent = rect ? rect->parentRect() : nullptr;
    if (!parent || !parent->canvas()) {
        if (!_warned)
            Log::Error(
                fmt::format("On-screen stick '{}' needs a rect parent under a canvas", gameObject().name()));
        _warned = true;
        return false;
    }
    return RectTransform::ScreenPointToLocalPointInRectangle(*parent, data.position, data.pressEventCamera,
                                                             local);
}

void OnScreenStick::OnPointerDown(PointerEventData& data) {
    LocalPoint(data, _pressedAt);
}

void OnScreenStick::OnDrag(PointerEventData& data) {
    Vector2 local;
    if (!LocalPoint(data, local)) return;
    // Measured from the press point, so grabbing the handle off-centre does not make it jump.
    Vector2 offset = local - _pressedAt;
    // Limits the length, not each axis: with a range of 50, (60, 80) becomes (30, 40) and sends
    // (0.6, 0.8).
    if (offset.Magnitude() > movementRange) offset = offset.Normalized() * movementRange;
    gameObject().GetComponent<RectTransform>()->SetAnchoredPosition(_rest + offset);
    // A range of zero sends a centred value instead of dividing by zero.
    SendValueToControl(movementRange > 0 ? offset / movementRange : Vector2());
}

void OnScreenStick::OnPointerUp(PointerEventData&) {
    if (auto* rect = gameObject().GetComponent<RectTransform>()) rect->SetAnchoredPosition(_rest);
    SendValueToControl(Vector2());
}

void OnScreenButton::OnPointerDown(PointerEventData&) {
    _held = true;
    SendValueToControl(1.0f);
}

void OnScreenButton::OnPointerUp(PointerEventData&) {
    _held = false;
    SendValueToControl(0.0f);
}

void OnScreenButton::OnDisable() {
    // Pointer events skip disabled components, so a release after this would not clear the flag.
    _held = false;
    OnScreenControl::OnDisable();
}

} // namespace engine
