/*
 * Provides the shared pointer handling for draggable on-screen controls. Input arrives either as
 * interface pointer events or, in isolated mode, from input actions owned by the control; both
 * paths convert screen points to the parent's local space and end in Press, Move and Release.
 * Start must run first, since it records the rest position and sets up the actions. Subclasses
 * decide in Press and Move how the handle moves and what value is sent, while Release restores the
 * rest state.
 */
#include "interface/controls/TouchDragControl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

bool HasBindings(const std::unique_ptr<InputAction>& action) {
    return action && !action->bindings().empty();
}

} // namespace

// The control's own rectangle is the handle, so moving the handle moves this object.
RectTransform* TouchDragControl::Handle() const {
    return gameObject().GetComponent<RectTransform>();
}

void TouchDragControl::PlaceHandle(const Vector2& position) {
    if (RectTransform* handle = Handle()) handle->SetAnchoredPosition(position);
}

bool TouchDragControl::ToLocal(const Vector2& screen, const Camera* camera, Vector2& local) const {
    // Positions are measured in the parent's space because the handle itself moves during a drag.
    // Without a parent rectangle the error is logged and the press or move is dropped.
    RectTransform* handle = Handle();
    RectTransform* parent = handle ? handle->parentRect() : nullptr;
    if (!parent) {
        Log::Error(CanvasError());
        return false;
    }
    return RectTransform::ScreenPointToLocalPointInRectangle(*parent, screen, camera, local);
}

void TouchDragControl::Start() {
    if (m_UseIsolatedInputActions) {
        // Actions that already have bindings are kept; the defaults fill in only for missing or
        // empty ones.
        if (!HasBindings(m_PointerDownAction)) {
            m_PointerDownAction = std::make_unique<InputAction>("PointerDown", InputActionType::PassThrough);
            m_PointerDownAction->AddBinding("<Mouse>/leftButton");
            m_PointerDownAction->AddBinding("<Pen>/tip");
            m_PointerDownAction->AddBinding("<Touchscreen>/touch*/press");
            m_PointerDownAction->AddBinding("<XRController>/trigger");
        }
        if (!HasBindings(m_PointerMoveAction)) {
            m_PointerMoveAction = std::make_unique<InputAction>("PointerMove", InputActionType::PassThrough);
            m_PointerMoveAction->AddBinding("<Mouse>/position");
            m_PointerMoveAction->AddBinding("<Pen>/position");
            m_PointerMoveAction->AddBinding("<Touchscreen>/touch*/position");
        }
        m_PointerDownAction->performed.Add(this, [this](InputAction::CallbackContext& c) {
            // A performed event can carry a released button as well as a pressed one, so the value
            // decides which way it goes.
            if (c.ReadValueAsButton())
                BeginIsolated(c);
            else
                EndIsolated(c);
        });
        m_PointerDownAction->canceled.Add(this, [this](InputAction::CallbackContext& c) { EndIsolated(c); });
        m_PointerDownAction->Enable();
        m_PointerMoveAction->Enable();
    }
    if (RectTransform* handle = Handle()) {
        // The authored position becomes the rest position, so it has to be read before any drag
        // moves the handle.
        const Vector2 at = handle->anchoredPosition();
        m_StartPos = Vector3(at.x, at.y, 0);
    }
    m_PointerDownPos = Vector2(m_StartPos.x, m_StartPos.y);
    if (m_Behaviour == Behaviour::ExactPositionWithDynamicOrigin) {
        GameObject& area = CreateUIObject("DynamicOriginClickable", &transform());
        area.transform().SetSiblingIndex(0);
        area.transform().SetLocalScale(Vector3(1, 1, 0));
        auto& image = area.AddComponent<Image>();
        // Fully transparent: the area exists to receive presses around the handle, not to be seen.
        image.color = Color(1, 1, 1, 0);
        image.alphaHitTestMinimumThreshold = 0.5f;
        _dynamicOrigin = Ref<GameObject>(&area);
        // Called after _dynamicOrigin is set, because the area is sized through that reference.
        SetDynamicOriginRange(m_DynamicOriginRange);
    }
}

void TouchDragControl::OnDestroy() {
    if (m_PointerDownAction) m_PointerDownAction->Disable();
    if (m_PointerMoveAction) m_PointerMoveAction->Disable();
}

void TouchDragControl::SetDynamicOriginRange(float range) {
    m_DynamicOriginRange = range;
    if (GameObject* area = _dynamicOrigin.get()) {
        RectTransform& rect = GetRectTransform(*area);
        // The range acts as a half-width: 100 gives an area of 200 by 200.
        rect.SetSizeDelta(Vector2(range * 2, range * 2));
        rect.SetAnchoredPosition(Vector2());
    }
}

void TouchDragControl::OnPointerDown(PointerEventData& data) {
    // In isolated mode the actions drive the control, and handling these events too would process
    // each press twice.
    if (m_UseIsolatedInputActions) return;
    Vector2 local;
    if (ToLocal(data.position, data.pressEventCamera, local)) Press(local);
}

void TouchDragControl::OnDrag(PointerEventData& data) {
    if (m_UseIsolatedInputActions) return;
    Vector2 local;
    if (ToLocal(data.position, data.pressEventCamera, local)) Move(local);
}

void TouchDragControl::OnPointerUp(PointerEventData&) {
    if (m_UseIsolatedInputActions) return;
    Release();
}

void TouchDragControl::Release() {
    // The press point returns to rest together with the handle, so no offset from the finished
    // drag is left over.
    m_PointerDownPos = Vector2(m_StartPos.x, m_StartPos.y);
    PlaceHandle(m_PointerDownPos);
    SendDefaultValueToControl();
}

void TouchDragControl::BeginIsolated(InputAction::CallbackContext&) {
    // While one press is held, further presses are ignored and cannot restart the drag.
    if (_isolatedHeld || !m_PointerMoveAction) return;
    const Vector2 screen = m_PointerMoveAction->ReadValue<Vector2>();
    // The press belongs to this control only when the interface's top hit under it is ours.
    std::vector<RaycastResult> hits;
    World::Current().System<UISystem>().RaycastAll(screen, hits);
    bool ours = false;
    for (const RaycastResult& hit : hits) {
        if (!hit.gameObject) continue;
        // Walking up the parents lets a hit on a child count, such as the dynamic origin area.
        for (Transform* t = &hit.gameObject->transform(); t; t = t->parent())
            ours = ours || t == &transform();
        // Only the first hit that has an object is examined; whatever lies on top of this control
        // takes the press.
        break;
    }
    if (!ours) return;
    Vector2 local;
    // A failed conversion leaves the control unheld, so the matching release does nothing.
    if (!ToLocal(screen, nullptr, local)) return;
    _isolatedHeld = true;
    Press(local);
    // Moves are followed only between press and release; EndIsolated removes this connection.
    _moveConnection = m_PointerMoveAction->performed.Add(
        this, [this](InputAction::CallbackContext& c) { IsolatedMove(c); });
}

void TouchDragControl::IsolatedMove(InputAction::CallbackContext& context) {
    Vector2 local;
    if (_isolatedHeld && ToLocal(context.ReadValue<Vector2>(), nullptr, local)) Move(local);
}

void TouchDragControl::EndIsolated(InputAction::CallbackContext&) {
    // Both a performed release and a cancel lead here. The first one releases the control, and
    // later ones, or releases of presses that were not ours, stop at this check.
    if (!_isolatedHeld) return;
    _isolatedHeld = false;
    if (m_PointerMoveAction) m_PointerMoveAction->performed.Remove(_moveConnection);
    Release();
}
