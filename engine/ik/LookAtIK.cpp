/*
 * Aims a character at a point in three stages: spine, head, then eyes. SetBones stores the forward
 * direction in each bone's own space, and OnSolve turns it back into a world look direction. Each
 * stage starts from the pose the previous one left, so their order matters.
 */
#include "engine/ik/LookAtIK.h"

#include "engine/ik/IKMath.h"

namespace engine {

void LookAtIK::SetBones(std::initializer_list<Transform*> spineBones, Transform* headBone,
                        std::initializer_list<Transform*> eyeBones) {
    Vector3 forward = transform().forward();
    spine.clear();
    for (Transform* bone : spineBones)
        spine.emplace_back(bone);
    head = Ref<Transform>(headBone);
    if (headBone) _headAxis = Quaternion::Inverse(headBone->rotation()) * forward;
    eyes.clear();
    _eyeAxes.clear();
    for (Transform* eye : eyeBones) {
        eyes.emplace_back(eye);
        // Filled in step with eyes, because OnSolve reads both lists with the same index.
        _eyeAxes.push_back(Quaternion::Inverse(eye->rotation()) * forward);
    }
}

Vector3 LookAtIK::goalPosition() const {
    Transform* goal = target.get();
    return goal ? goal->position() : position;
}

void LookAtIK::CollectBones(std::vector<Transform*>& out) const {
    for (const auto& bone : spine)
        out.push_back(bone.get());
    out.push_back(head.get());
    for (const auto& eye : eyes)
        out.push_back(eye.get());
}

void LookAtIK::OnSolve() {
    Transform* headBone = head.get();
    if (!headBone || weight <= 0) return;
    Vector3 goal = goalPosition();

    if (!spine.empty() && bodyWeight > 0) {
        // Taken before the spine bends. Measured from the current look instead, bodyWeight would
        // be applied again to the remainder at each bone's turn.
        Vector3 unsolved = headBone->rotation() * _headAxis;
        auto bodyGoal = [&] {
            // The head moves as the spine turns, so its position is read anew on each call.
            Vector3 from = headBone->position();
            Vector3 toGoal = goal - from;
            return from +
                   ik::TurnToward(unsolved, toGoal, bodyWeight * weight, clampWeight) * toGoal.Magnitude();
        };
        // Equal weights of 1 give three bones the fractions 1/3, 1/2 and 1 of the remaining error.
        // A tolerance of 0 switches off the early exit, so up to two passes run.
        ik::AimChain(
            spine, [](size_t) { return 1.0f; }, *headBone, _headAxis, bodyGoal, 2, 0);
    }

    // Read after the spine's turn: with a goal 60 degrees off and bodyWeight 0.5, about 30 degrees
    // are left here.
    Vector3 look = headBone->rotation() * _headAxis;
    Vector3 wanted = ik::TurnToward(look, goal - headBone->position(), headWeight * weight, clampWeightHead);
    headBone->SetRotation(Quaternion::FromToRotation(look, wanted) * headBone->rotation());

    for (size_t i = 0; i < eyes.size(); ++i) {
        Transform* eye = eyes[i].get();
        if (!eye) continue;
        Vector3 eyeLook = eye->rotation() * _eyeAxes[i];
        Vector3 eyeWanted =
            ik::TurnToward(eyeLook, goal - eye->position(), eyesWeight * weight, clampWeightEyes);
        eye->SetRotation(Quaternion::FromToRotation(eyeLook, eyeWanted) * eye->rotation());
    }
}

} // namespace engine
