#pragma once

#include "engine/core/Vector.h"
#include "engine/input/InputAction.h"
#include "engine/input/OnScreenControl.h"
#include "engine/ui/PointerEvents.h"

#include <memory>
#include <string>

namespace engine {
class RectTransform;
}

// What the one-dimensional stick and the trackpad share: the origin modes, the pointer
// plumbing (the interface's pointer events, or pointer actions of their own), the
// invisible press area of the dynamic origin, and the rest position of the handle
// (this object's rect). Each subclass turns a press, a move and a release into values.
class TouchDragControl : public engine::OnScreenControl,
                         public engine::IPointerDownHandler,
                         public engine::IDragHandler,
                         public engine::IPointerUpHandler,
                         public engine::IInitializePotentialDragHandler {
public:
    enum class Behaviour {
        RelativePositionWithStaticOrigin = 0,
        ExactPositionWithStaticOrigin = 1,
        ExactPositionWithDynamicOrigin = 2,
    };

    float m_MovementRange = 50;
    Behaviour m_Behaviour = Behaviour::RelativePositionWithStaticOrigin;
    bool m_UseIsolatedInputActions = false;
    // Made when the control starts when they have no bindings.
    std::unique_ptr<engine::InputAction> m_PointerDownAction;
    std::unique_ptr<engine::InputAction> m_PointerMoveAction;
    engine::Vector3 m_StartPos;
    engine::Vector2 m_PointerDownPos;

    float dynamicOriginRange() const { return m_DynamicOriginRange; }
    // Resizes the press area of the dynamic origin.
    void SetDynamicOriginRange(float range);

    void Start() override;
    void OnDestroy() override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnInitializePotentialDrag(engine::PointerEventData&) override {}

protected:
    // The error logged when a pointer reaches a control without a rect parent.
    virtual const char* CanvasError() const = 0;
    virtual void Press(const engine::Vector2& local) = 0;
    virtual void Move(const engine::Vector2& local) = 0;
    virtual void Release();

    engine::RectTransform* Handle() const;
    void PlaceHandle(const engine::Vector2& position);
    // The pointer in the parent rect's local space; false (with the error) without one.
    bool ToLocal(const engine::Vector2& screen, const engine::Camera* camera, engine::Vector2& local) const;

private:
    void BeginIsolated(engine::InputAction::CallbackContext& context);
    void EndIsolated(engine::InputAction::CallbackContext& context);
    void IsolatedMove(engine::InputAction::CallbackContext& context);

    float m_DynamicOriginRange = 100;
    engine::Ref<engine::GameObject> _dynamicOrigin;
    bool _isolatedHeld = false;
    engine::Connection _moveConnection;
};
