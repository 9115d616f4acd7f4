/*
 * Maps a vertical drag to a clamped offset, which both places the handle and is sent as the value.
 */
#include "interface/controls/OnScreen1dStick.h"

#include "engine/core/Mathf.h"

using namespace engine;

void OnScreen1dStick::Press(const Vector2& local) {
    m_PointerDownPos = local;
    if (m_Behaviour == Behaviour::ExactPositionWithDynamicOrigin) PlaceHandle(local);
    if (m_Behaviour == Behaviour::ExactPositionWithStaticOrigin) Move(local);
}

void OnScreen1dStick::Move(const Vector2& local) {
    // The static exact mode measures from the rest position, the others from the press. With a
    // range of 50, a drag of 80 gives 50.
    const float from =
        m_Behaviour == Behaviour::ExactPositionWithStaticOrigin ? m_StartPos.y : m_PointerDownPos.y;
    const float d = Mathf::Clamp(local.y - from, -m_MovementRange, m_MovementRange);
    if (m_Behaviour == Behaviour::ExactPositionWithDynamicOrigin)
        PlaceHandle(Vector2(m_PointerDownPos.x, m_PointerDownPos.y + d));
    else
        PlaceHandle(Vector2(m_StartPos.x, m_StartPos.y + d));
    SendValueToControl(d);
}
