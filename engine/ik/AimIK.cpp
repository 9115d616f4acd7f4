#include "engine/ik/AimIK.h"

#include "engine/ik/IKMath.h"

namespace engine {

void AimIK::SetChain(std::initializer_list<Transform*> chain) {
    bones.clear();
    for (Transform* bone : chain)
        bones.push_back(Bone{Ref<Transform>(bone), 1});
}

Vector3 AimIK::goalPosition() const {
    Transform* goal = target.get();
    return goal ? goal->position() : position;
}

void AimIK::CollectBones(std::vector<Transform*>& out) const {
    for (const Bone& bone : bones)
        out.push_back(bone.transform.get());
}

void AimIK::OnSolve() {
    Transform* aim = aimTransform.get();
    if (!aim || bones.empty() || weight <= 0) return;
    Vector3 target = goalPosition();
    if ((target - aim->position()).SqrMagnitude() < 1e-10f) return;
    // The aim ends `weight` of the way from its unsolved direction to the target as seen
    // from where the aim ends up (weight 1: straight at it).
    Vector3 unsolved = aim->rotation() * axis;
    auto goal = [&] {
        Vector3 from = aim->position();
        Vector3 toTarget = target - from;
        return from + ik::TurnToward(unsolved, toTarget, weight, clampWeight) * toTarget.Magnitude();
    };
    ik::AimChain(
        bones, [this](size_t i) { return bones[i].weight; }, *aim, axis, goal, iterations, tolerance);
}

} // namespace engine
