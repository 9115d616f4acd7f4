/*
 * Applies five kinds of edit to five lists of transforms, skipping empty references. A _posMult of
 * (-1, 1, 1) takes a local x of 0.2 to -0.2. Scales are overwritten, while the other edits build
 * on the current values, so a second call changes them again.
 */
#include "character/TransformMirror.h"

using engine::Transform;
using engine::Vector3;

void TransformMirror::InverseSide() {
    for (auto& target : _posTargetsT)
        if (Transform* t = target.get()) t->SetLocalPosition(Vector3::Scale(t->localPosition(), _posMult));
    for (auto& target : _scaleTargetsT)
        if (Transform* t = target.get()) t->SetLocalScale(_axisMult);
    for (auto& target : _rotateTargetsT)
        if (Transform* t = target.get()) t->Rotate(_rotateAxis, 180, engine::Space::Self);
    for (auto& target : _rotateAngleTargetsT)
        if (Transform* t = target.get()) t->SetLocalEulerAngles(t->localEulerAngles() + _rotateAngle);
    for (auto& target : _mirrorAnglesTargetsT)
        if (Transform* t = target.get())
            t->SetLocalEulerAngles(Vector3::Scale(t->localEulerAngles(), _mirrorAnglesMult));
}
