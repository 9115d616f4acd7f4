/*
 * Turns rigidbodies in two ways: RotateRigidbody sets the velocity again on every physics step, so
 * the body follows its parent's present rotation, while ImpulseRotateRigidbody starts a routine
 * that waits, tweens and waits again.
 */
#include "world/traps/BodyDrives.h"

#include "engine/async/Waits.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tweens.h"

using namespace engine;

void RotateRigidbody::FixedUpdate() {
    if (!_rb) return;
    Transform* parent = transform().parent();
    const Quaternion turn = parent ? parent->rotation() : Quaternion::identity;
    _rb->SetAngularVelocity(turn * _angularVelocity);
}

void ImpulseRotateRigidbody::Start() {
    StartRoutine(Turning());
}

Routine ImpulseRotateRigidbody::Turning() {
    if (_body) _t = Ref<Transform>(&_body->transform());
    const Seconds wait(_delaySec);
    co_await wait;
    // The routine ends once the transform is gone.
    while (_t) {
        Tweens::Rotate(*_t, _targetAngle, 1, RotateMode::FastBeyond360);
        co_await wait;
    }
}
