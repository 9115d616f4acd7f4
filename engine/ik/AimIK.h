#pragma once

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/ik/IKSolver.h"

#include <initializer_list>
#include <vector>

namespace engine {

// Turns a chain of bones (spine, chest, upper arm ...) so that an aim transform (a
// gun's muzzle, the hand) points its axis at a target. At weight 1 it points straight
// at it; at a lower weight it turns that part of the way (0.5: half the angle). The
// turn is shared along the chain (see each bone's weight) and never exceeds
// 180 * (1 - clampWeight) degrees, so a target behind the body does not wrench it round.
class AimIK : public IKSolver {
public:
    struct Bone {
        Ref<Transform> transform;
        float weight = 1;
        Transform* get() const { return transform.get(); }
    };

    AimIK() : IKSolver(10) {}

    std::vector<Bone> bones;
    Ref<Transform> aimTransform;
    // The aim transform's local axis that should point at the target.
    Vector3 axis = Vector3::forward;
    // The goal: the target's position when set, else `position`.
    Ref<Transform> target;
    Vector3 position;
    float weight = 1;
    float clampWeight = 0.1f;
    int iterations = 4;
    // Stops iterating once within this many degrees (0: always every iteration).
    float tolerance = 0.05f;

    void SetChain(std::initializer_list<Transform*> chain);
    void SetAimTransform(Transform* aim) { aimTransform = Ref<Transform>(aim); }
    Vector3 goalPosition() const;

protected:
    void OnSolve() override;
    void CollectBones(std::vector<Transform*>& out) const override;
};

} // namespace engine
