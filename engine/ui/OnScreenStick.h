#pragma once

#include "engine/core/Vector.h"
#include "engine/input/OnScreenControl.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class RectTransform;

// A two-axis touch stick: pressing it and dragging moves the handle (this object's rect)
// up to movementRange from where it rests, in the parent rect's units, and sends the
// offset divided by the range (each axis -1..1) to its control, a 2D one such as
// "<Gamepad>/leftStick". Letting go re-centres it and sends zero. It must sit under a
// rect parent in a canvas; elsewhere it logs an error once and ignores pointers.
class OnScreenStick : public OnScreenControl,
                      public IPointerDownHandler,
                      public IDragHandler,
                      public IPointerUpHandler {
public:
    float movementRange = 50;

    void Start() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

    Vector2 restPosition() const { return _rest; }

private:
    bool LocalPoint(const PointerEventData& data, Vector2& local);

    Vector2 _rest;
    Vector2 _pressedAt;
    bool _warned = false;
};

// A touch button: held while a pointer presses it, it sends 1 to its control
// ("<Gamepad>/buttonSouth", "<Keyboard>/q"), and 0 when the pointer lifts.
class OnScreenButton : public OnScreenControl, public IPointerDownHandler, public IPointerUpHandler {
public:
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    bool held() const { return _held; }

protected:
    void OnDisable() override;

private:
    bool _held = false;
};

} // namespace engine
