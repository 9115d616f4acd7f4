/*
 * Tracks whether a control is interactable, pressed or hovered and shows that as a tint on its
 * target graphic. The pointer handlers, SetInteractable and OnDisable change their flags and then
 * call RefreshTint, which derives the colour afresh.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool value) {
    _interactable = value;
    RefreshTint();
}

bool Selectable::IsInteractable() const {
    return _interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(transform());
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    _pressed = true;
    RefreshTint();
}

void Selectable::OnPointerUp(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    _pressed = false;
    RefreshTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _hovered = true;
    RefreshTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    _hovered = false;
    RefreshTint();
}

void Selectable::OnDisable() {
    // Cleared here so the control does not come back pressed or highlighted when it is enabled
    // again.
    _pressed = false;
    _hovered = false;
    RefreshTint();
}

void Selectable::RefreshTint() {
    Graphic* graphic = targetGraphic.get();
    if (!graphic) return;
    if (transition != Transition::ColorTint) {
        // White takes off a tint left from an earlier ColorTint setting.
        graphic->SetCanvasTint(Color::white);
        return;
    }
    Color tint = colors.normalColor;
    // The order is the priority: disabled beats pressed, and pressed beats highlighted.
    if (!IsInteractable())
        tint = colors.disabledColor;
    else if (_pressed)
        tint = colors.pressedColor;
    else if (_hovered)
        tint = colors.highlightedColor;
    graphic->SetCanvasTint(tint * colors.colorMultiplier);
}

} // namespace engine
