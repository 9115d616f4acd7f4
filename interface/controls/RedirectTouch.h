#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

// Hands the pointer events it takes on to other components (a stick under a larger
// press area): pointer-down, pointer-up and drag, each to its own target.
class RedirectTouch : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IDragHandler {
public:
    engine::Ref<engine::Component> IPointerDownTargetO;
    engine::Ref<engine::Component> IPointerUpTargetO;
    engine::Ref<engine::Component> IDragTargetO;

    void OnPointerDown(engine::PointerEventData& data) override {
        if (auto* target = dynamic_cast<engine::IPointerDownHandler*>(IPointerDownTargetO.get()))
            target->OnPointerDown(data);
    }
    void OnPointerUp(engine::PointerEventData& data) override {
        if (auto* target = dynamic_cast<engine::IPointerUpHandler*>(IPointerUpTargetO.get()))
            target->OnPointerUp(data);
    }
    void OnDrag(engine::PointerEventData& data) override {
        if (auto* target = dynamic_cast<engine::IDragHandler*>(IDragTargetO.get())) target->OnDrag(data);
    }
};

// Shrinks a button while it is pressed.
class ScaleOnPress : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler {
public:
    float _maxScale = 1;
    float _minScale = 0.9f;
    engine::Ref<engine::Transform> _transform;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
};
