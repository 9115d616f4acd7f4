#pragma once

#include "engine/core/AnimationCurve.h"
#include "interface/controls/TouchDragControl.h"

// A look pad: each move measures only the motion since the previous one, shapes its
// length by _curve (of the length as a share of the range) and sends it as a 2D value.
class OnScreenTrackpad : public TouchDragControl {
public:
    engine::AnimationCurve _curve;
    // 1 / m_MovementRange as authored; changing the range does not change it.
    float m_OnePerMovementRange = 0.02f;

    // A drag begins at once, without the usual threshold.
    void OnInitializePotentialDrag(engine::PointerEventData& data) override { data.useDragThreshold = false; }

protected:
    const char* CanvasError() const override {
        return "OnScreenTrackpad needs to be attached as a child to a UI Canvas to function properly.";
    }
    void Press(const engine::Vector2& local) override;
    void Move(const engine::Vector2& local) override;
};
