/*
 * Turns a right-side item into a left-side one through five lists of parts, applied in a fixed
 * order. A part in several lists takes each change on top of the last.
 */
#include "character/equipment/TransformMirror.h"

using engine::Transform;
using engine::Vector3;

namespace {

Vector3 Scaled(const Vector3& a, const Vector3& b) {
    return Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
}

} // namespace

void TransformMirror::InverseSide() {
    for (auto& target : _posTargetsT)
        if (Transform* t = target.get()) t->SetLocalPosition(Scaled(t->localPosition(), _posMult));
    for (auto& target : _scaleTargetsT)
        if (Transform* t = target.get()) t->SetLocalScale(_axisMult);
    for (auto& target : _rotateTargetsT)
        if (Transform* t = target.get()) t->Rotate(_rotateAxis, 180, engine::Space::Self);
    for (auto& target : _rotateAngleTargetsT)
        if (Transform* t = target.get()) t->SetLocalEulerAngles(t->localEulerAngles() + _rotateAngle);
    // Runs after the added angles, so a part in both lists at 30 degrees, with 10 added and a
    // factor of -1, ends at -40.
    for (auto& target : _mirrorAnglesTargetsT)
        if (Transform* t = target.get())
            t->SetLocalEulerAngles(Scaled(t->localEulerAngles(), _mirrorAnglesMult));
}
