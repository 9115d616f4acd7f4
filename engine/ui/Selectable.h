#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Graphic;

// Base of the interface's controls: interactable (also switched off by a canvas group
// above), and a colour tint of its target graphic for the normal, highlighted (pointer
// over it), pressed and disabled states.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    struct ColorBlock {
        Color normalColor = Color::white;
        Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
        Color pressedColor{0.78f, 0.78f, 0.78f, 1};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        float colorMultiplier = 1;
    };
    enum class Transition { None, ColorTint };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;

    bool interactable() const { return _interactable; }
    void SetInteractable(bool value);
    // Interactable, enabled, on an active object and allowed by the canvas groups.
    bool IsInteractable() const;
    bool isPressed() const { return _pressed; }
    bool isHighlighted() const { return _hovered; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

    void Awake() override;
    void OnEnable() override { RefreshTint(); }
    void OnDisable() override;
    // Applies the tint of the current state.
    void RefreshTint();

private:
    bool _interactable = true;
    bool _pressed = false;
    bool _hovered = false;
};

} // namespace engine
