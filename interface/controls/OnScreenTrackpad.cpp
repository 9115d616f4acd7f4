/*
 * Turns pointer motion into a 2D value, with the handle placed according to the behaviour. Press
 * stores the starting point, and each Move takes the difference from the last point and then
 * replaces it.
 */
#include "interface/controls/OnScreenTrackpad.h"

using namespace engine;

namespace {

Vector2 ClampLength(const Vector2& v, float length) {
    const float m = v.Magnitude();
    return m > length && m > 0 ? v * (length / m) : v;
}

} // namespace

void OnScreenTrackpad::Press(const Vector2& local) {
    m_PointerDownPos = local;
    if (m_Behaviour == Behaviour::ExactPositionWithDynamicOrigin) PlaceHandle(local);
    if (m_Behaviour == Behaviour::ExactPositionWithStaticOrigin) Move(local);
}

void OnScreenTrackpad::Move(const Vector2& local) {
    const Vector2 delta = local - m_PointerDownPos;
    m_PointerDownPos = local;
    const float m = delta.Magnitude();
    // Tiny motions get a zero direction, which avoids dividing by zero.
    const Vector2 direction = m > 0.00001f ? delta / m : Vector2();
    // With a factor of 0.02, a motion of 10 units evaluates the curve at 0.2; the result is scaled
    // by the range.
    const Vector2 shaped = direction * (_curve.Evaluate(m * m_OnePerMovementRange) * m_MovementRange);
    const Vector2 start(m_StartPos.x, m_StartPos.y);
    switch (m_Behaviour) {
    case Behaviour::RelativePositionWithStaticOrigin: {
        const Vector2 s = ClampLength(shaped, m_MovementRange);
        PlaceHandle(start + s);
        SendValueToControl(s);
        break;
    }
    case Behaviour::ExactPositionWithDynamicOrigin: {
        const Vector2 s = ClampLength(shaped, m_MovementRange);
        PlaceHandle(m_PointerDownPos + s);
        SendValueToControl(s);
        break;
    }
    case Behaviour::ExactPositionWithStaticOrigin: {
        // This mode ignores the curve and sends the offset from the rest position.
        const Vector2 exact = ClampLength(local - start, m_MovementRange);
        PlaceHandle(start + exact);
        SendValueToControl(exact);
        break;
    }
    default:
        // Here the handle stays put and the value is not clamped.
        SendValueToControl(shaped);
        break;
    }
}
