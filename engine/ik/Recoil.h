#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/ik/BipedIK.h"

namespace engine {

// The kick of a fired weapon: for `duration` seconds after Fire, `curve` (0..1 over
// the time since the shot) times the shot's magnitude drives an offset of the hand
// effector of the biped solver (positionOffset, in the hand's frame) and a rotation
// offset of the hand (rotationOffset, Euler degrees in the hand's frame). The position
// offset goes in just before the solver solves; the game applies the rotation itself:
//   hand.rotation = recoil.rotationOffset() * handRotation.
// handRotation is the hand's rotation the offsets are measured in (the game sets it
// before the solve; otherwise the hand bone's rotation at that moment).
class Recoil : public Component {
public:
    Recoil();

    BipedEffector effector = BipedEffector::RightHand;
    float duration = 0.3f;
    AnimationCurve curve;
    Vector3 positionOffset{0, 0.02f, -0.06f};
    Vector3 rotationOffsetEuler{-12, 0, 0};
    float magnitudeMultiplier = 1;

    // The solver whose effector receives the kick (found on this object when not set).
    void SetIK(BipedIK* ik);
    BipedIK* ik() const { return _ik.get(); }

    void Fire(float magnitude);
    bool isFinished() const;
    void SetHandRotation(const Quaternion& rotation);
    // The world rotation to put in front of the hand's rotation now (identity at rest).
    Quaternion rotationOffset() const;

    void Awake() override;

private:
    float Strength() const;
    void AddOffset();

    Ref<BipedIK> _ik;
    Subscription _preSolve;
    float _fireTime = -1e9f;
    float _magnitude = 0;
    Quaternion _handRotation;
    bool _handRotationSet = false;
};

} // namespace engine
