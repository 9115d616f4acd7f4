#pragma once

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/ik/IKSolver.h"

#include <initializer_list>
#include <vector>

namespace engine {

// Turns the spine, the head and the eyes toward a target: the spine takes bodyWeight of
// the turn (shared along it), the head headWeight of what is left, each eye eyesWeight
// of what is left for it; all scaled by weight. Each part turns at most
// 180 * (1 - its clamp weight) degrees. The look direction of each bone is the
// character's forward (this object's) as it was in the bone's frame when the bones were
// set.
class LookAtIK : public IKSolver {
public:
    LookAtIK() : IKSolver(20) {}

    std::vector<Ref<Transform>> spine;
    Ref<Transform> head;
    std::vector<Ref<Transform>> eyes;
    Ref<Transform> target;
    Vector3 position;
    float weight = 1;
    float bodyWeight = 0.5f;
    float headWeight = 1;
    float eyesWeight = 1;
    float clampWeight = 0.5f;
    float clampWeightHead = 0.5f;
    float clampWeightEyes = 0.5f;

    // Also records each bone's look axis from the current pose.
    void SetBones(std::initializer_list<Transform*> spineBones, Transform* headBone,
                  std::initializer_list<Transform*> eyeBones = {});
    Vector3 goalPosition() const;

protected:
    void OnSolve() override;
    void CollectBones(std::vector<Transform*>& out) const override;

private:
    Vector3 _headAxis = Vector3::forward;
    std::vector<Vector3> _eyeAxes;
};

} // namespace engine
