#pragma once

#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/ik/IKSolver.h"

namespace engine {

// A limb of two bones (upper arm and forearm, thigh and shin) ending in an end bone
// (hand, foot), solved exactly: a reachable goal is met, an unreachable one is pointed
// at with the limb stretched. The limb bends in the plane it is bent in already, or
// toward bendGoal when one is set.
class TwoBoneIK : public IKSolver {
public:
    TwoBoneIK() = default;

    Ref<Transform> upper, middle, end;
    // The goal: the target's pose when set, else position/rotation below.
    Ref<Transform> target;
    Vector3 position;
    Quaternion rotation;
    float positionWeight = 1;
    float rotationWeight = 0;
    // Where the middle joint should point (a knee toward the front, an elbow back).
    Ref<Transform> bendGoal;
    float bendGoalWeight = 1;

    void SetBones(Transform* upperBone, Transform* middleBone, Transform* endBone);

    // The solve itself, for other solvers. `goal` is blended with the end's current
    // position by `weight`; `bendHint` (a world point the middle joint leans toward)
    // may be null. `fallbackNormal` is the bend axis used when the limb is straight.
    static void SolveLimb(Transform& upper, Transform& middle, Transform& end, const Vector3& goal,
                          float weight, const Vector3* bendHint, float bendHintWeight,
                          const Vector3& fallbackNormal);

protected:
    void OnSolve() override;
    void CollectBones(std::vector<Transform*>& out) const override;

private:
    // The bend axis in the upper bone's space, from the last bent pose seen.
    Vector3 _bendNormalLocal;
    bool _hasBendNormal = false;
};

} // namespace engine
