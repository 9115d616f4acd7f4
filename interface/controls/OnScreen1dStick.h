#pragma once

#include "interface/controls/TouchDragControl.h"

// A stick that moves only up and down: it sends the handle's vertical offset, in the
// parent's local units (not divided by the range), clamped to m_MovementRange.
class OnScreen1dStick : public TouchDragControl {
protected:
    const char* CanvasError() const override {
        return "OnScreen1dStick needs to be attached as a child to a UI Canvas to function properly.";
    }
    void Press(const engine::Vector2& local) override;
    void Move(const engine::Vector2& local) override;
};
