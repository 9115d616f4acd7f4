/*
 * Turns a shot into a short, curve-shaped offset of a hand. Fire only stores the time and
 * magnitude; Strength derives the kick from them on demand. The solver's pre-solve event pulls in
 * the position part, while callers ask for the rotation part themselves.
 */
#include "engine/ik/Recoil.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"

namespace engine {

Recoil::Recoil() {
    // A quick kick that settles over the rest of the duration.
    curve = AnimationCurve({Keyframe(0, 0, 0, 20), Keyframe(0.05f, 1, 0, 0), Keyframe(0.3f, 0, -1, 0)});
}

void Recoil::Awake() {
    if (!_ik) SetIK(GetComponent<BipedIK>());
}

void Recoil::SetIK(BipedIK* ik) {
    // Dropping the old subscription first keeps a replaced solver from still calling AddOffset.
    _preSolve.Reset();
    _ik = Ref<BipedIK>(ik);
    if (!ik) return;
    Connection connection = ik->onPreSolve.Add(this, [this] { AddOffset(); });
    _preSolve = Subscription(ik->onPreSolve, connection, ik);
}

void Recoil::Fire(float magnitude) {
    _fireTime = Time::time();
    _magnitude = magnitude * magnitudeMultiplier;
}

bool Recoil::isFinished() const {
    return Time::time() - _fireTime >= duration;
}

void Recoil::SetHandRotation(const Quaternion& rotation) {
    _handRotation = rotation;
    _handRotationSet = true;
}

float Recoil::Strength() const {
    float since = Time::time() - _fireTime;
    // The initial _fireTime lies far in the past, so there is no kick before the first Fire.
    if (since < 0 || since >= duration) return 0;
    return curve.Evaluate(since) * _magnitude;
}

Quaternion Recoil::rotationOffset() const {
    float strength = Strength();
    if (strength == 0) return Quaternion::identity;
    Quaternion hand = _handRotation;
    if (!_handRotationSet && _ik) {
        if (Transform* bone = _ik->EffectorBone(effector)) hand = bone->rotation();
    }
    Quaternion local = Quaternion::Euler(rotationOffsetEuler * strength);
    // Conjugating by the hand turns the local rotation into a world one: multiplied in front of
    // the hand's rotation it gives hand * local.
    return hand * local * Quaternion::Inverse(hand);
}

void Recoil::AddOffset() {
    if (!isActiveAndEnabled() || !_ik) return;
    float strength = Strength();
    if (strength == 0) return;
    Quaternion hand = _handRotation;
    if (!_handRotationSet) {
        if (Transform* bone = _ik->EffectorBone(effector)) hand = bone->rotation();
    }
    _ik->effector(effector).positionOffset += hand * (positionOffset * strength);
}

} // namespace engine
