/*
 * Poses a biped from the trunk outward: the pelvis moves and turns first, the chest then turns for
 * the shoulders, and the arms and legs are bent last. The order matters because each step measures
 * bones that the earlier steps have already carried along, so a weighted hand or foot makes up for
 * what the trunk did. The references supply the bones and the effectors supply goals and weights.
 * Position offsets last for a single solve.
 */
#include "engine/ik/BipedIK.h"

#include "engine/core/Mathf.h"
#include "engine/ik/TwoBoneIK.h"

namespace engine {

// Root and spine are not required. With an empty spine the solver skips the shoulder step and
// still moves the pelvis and limbs.
bool BipedReferences::IsComplete() const {
    return pelvis && head && leftUpperArm && leftForearm && leftHand && rightUpperArm && rightForearm &&
           rightHand && leftThigh && leftCalf && leftFoot && rightThigh && rightCalf && rightFoot;
}

BipedReferences BipedReferences::FindByNames(Transform& root) {
    BipedReferences refs;
    auto find = [&](std::string_view name) { return Ref<Transform>(root.FindDeep(name)); };
    refs.root = Ref<Transform>(&root);
    refs.pelvis = find("Hips");
    // Missing spine bones are skipped, so the list has no gaps and stays ordered from the hips
    // upward. The top-down search for the chest in OnSolve relies on that order.
    for (std::string_view name : {"Spine", "Chest", "Neck"}) {
        if (Transform* bone = root.FindDeep(name)) refs.spine.emplace_back(bone);
    }
    refs.head = find("Head");
    refs.leftUpperArm = find("LeftArm");
    refs.leftForearm = find("LeftForearm");
    refs.leftHand = find("LeftHand");
    refs.rightUpperArm = find("RightArm");
    refs.rightForearm = find("RightForearm");
    refs.rightHand = find("RightHand");
    refs.leftThigh = find("LeftThigh");
    refs.leftCalf = find("LeftShin");
    refs.leftFoot = find("LeftFoot");
    refs.rightThigh = find("RightThigh");
    refs.rightCalf = find("RightShin");
    refs.rightFoot = find("RightFoot");
    return refs;
}

Vector3 IKEffector::goalPosition() const {
    Transform* goal = target.get();
    return goal ? goal->position() : position;
}

Quaternion IKEffector::goalRotation() const {
    Transform* goal = target.get();
    return goal ? goal->rotation() : rotation;
}

Transform* BipedIK::EffectorBone(BipedEffector which) const {
    const BipedReferences& r = references;
    switch (which) {
    case BipedEffector::Body:
        return r.pelvis.get();
    case BipedEffector::LeftShoulder:
        return r.leftUpperArm.get();
    case BipedEffector::RightShoulder:
        return r.rightUpperArm.get();
    case BipedEffector::LeftThigh:
        return r.leftThigh.get();
    case BipedEffector::RightThigh:
        return r.rightThigh.get();
    case BipedEffector::LeftHand:
        return r.leftHand.get();
    case BipedEffector::RightHand:
        return r.rightHand.get();
    case BipedEffector::LeftFoot:
        return r.leftFoot.get();
    case BipedEffector::RightFoot:
        return r.rightFoot.get();
    }
    return nullptr;
}

// Unset references go in as null entries. The root is left out because the solve does not move it.
void BipedIK::CollectBones(std::vector<Transform*>& out) const {
    const BipedReferences& r = references;
    out.push_back(r.pelvis.get());
    for (const auto& bone : r.spine)
        out.push_back(bone.get());
    for (const Ref<Transform>* bone :
         {&r.head, &r.leftUpperArm, &r.leftForearm, &r.leftHand, &r.rightUpperArm, &r.rightForearm,
          &r.rightHand, &r.leftThigh, &r.leftCalf, &r.leftFoot, &r.rightThigh, &r.rightCalf, &r.rightFoot})
        out.push_back(bone->get());
}

void BipedIK::SolveLimb(BipedEffector which, Transform* upper, Transform* middle, Transform* end) {
    if (!upper || !middle || !end) return;
    IKEffector& e = effector(which);
    // The two weights multiply: an effector at 0.5 under a master weight of 0.5 gives 0.25, a
    // quarter of the way to the goal.
    float w = Mathf::Clamp01(e.positionWeight * weight);
    bool offset = e.positionOffset.SqrMagnitude() > 0;
    if (w > 0 || offset) {
        // The blend starts from where the end bone is now, after the trunk has moved it. The
        // weight is already spent here, so the limb solver is given a full weight of 1.
        Vector3 goal =
            Vector3::LerpUnclamped(end->position(), e.goalPosition(), w) + e.positionOffset * weight;
        Vector3 fallback = upper->rotation() * Vector3::right;
        TwoBoneIK::SolveLimb(*upper, *middle, *end, goal, 1, nullptr, 0, fallback);
    }
    // Rotation comes after the limb is bent, since turning the upper and middle bones also turns
    // the end bone.
    float rw = Mathf::Clamp01(e.rotationWeight * weight);
    if (rw > 0) end->SetRotation(Quaternion::Slerp(end->rotation(), e.goalRotation(), rw));
}

void BipedIK::OnSolve() {
    const BipedReferences& r = references;
    Transform* pelvis = r.pelvis.get();
    if (pelvis && weight > 0) {
        // Body: the pelvis moves toward the body goal; each thigh goal pulls it by half.
        Vector3 move;
        const IKEffector& body = effector(BipedEffector::Body);
        move += (body.goalPosition() - pelvis->position()) * Mathf::Clamp01(body.positionWeight) +
                body.positionOffset;
        for (BipedEffector thigh : {BipedEffector::LeftThigh, BipedEffector::RightThigh}) {
            Transform* bone = EffectorBone(thigh);
            const IKEffector& e = effector(thigh);
            if (!bone) continue;
            // Both thighs are measured before the pelvis moves, so their pulls simply add up. Two
            // thigh goals 0.2 higher at full weight add 0.1 each and lift the pelvis by 0.2; one
            // alone lifts it by 0.1.
            move += ((e.goalPosition() - bone->position()) * Mathf::Clamp01(e.positionWeight) +
                     e.positionOffset) *
                    0.5f;
        }
        // The master weight is applied once to the whole sum, which is why the terms above use
        // only their own weights.
        if (move.SqrMagnitude() > 0) pelvis->SetPosition(pelvis->position() + move * weight);
        if (body.rotationWeight > 0)
            pelvis->SetRotation(Quaternion::Slerp(pelvis->rotation(), body.goalRotation(),
                                                  Mathf::Clamp01(body.rotationWeight * weight)));
    }

    // Shoulders: the top of the spine turns so that each shoulder moves toward its goal.
    if (!r.spine.empty()) {
        // Stays null when no spine bone is above the left arm, and the shoulder goals then have no
        // effect. The bone found through the left arm serves both shoulders.
        Transform* chest = nullptr;
        for (auto it = r.spine.rbegin(); it != r.spine.rend() && !chest; ++it) {
            Transform* bone = it->get();
            // The neck does not carry the arms; the highest bone that is an arm's ancestor does.
            if (bone && r.leftUpperArm && r.leftUpperArm->IsChildOf(*bone)) chest = bone;
        }
        if (chest) {
            for (BipedEffector shoulder : {BipedEffector::LeftShoulder, BipedEffector::RightShoulder}) {
                Transform* bone = EffectorBone(shoulder);
                const IKEffector& e = effector(shoulder);
                float w = Mathf::Clamp01(e.positionWeight);
                if (!bone || (w <= 0 && e.positionOffset.SqrMagnitude() == 0)) continue;
                Vector3 goal =
                    Vector3::LerpUnclamped(bone->position(), e.goalPosition(), w) + e.positionOffset;
                // Only the direction from the chest to the shoulder is matched; the distance
                // between them stays. A goal 20 degrees away turns the chest by 10 at full weight.
                // The right shoulder is measured after the left one has turned the chest.
                Quaternion turn = Quaternion::FromToRotation(bone->position() - chest->position(),
                                                             goal - chest->position());
                // Each shoulder has half a say in how the chest turns.
                chest->SetRotation(Quaternion::SlerpUnclamped(Quaternion::identity, turn, 0.5f * weight) *
                                   chest->rotation());
            }
        }
    }

    // A hand or foot with no weight and no offset is left alone and rides along with the trunk. To
    // keep a foot planted while the pelvis moves, its effector needs position weight.
    SolveLimb(BipedEffector::LeftHand, r.leftUpperArm.get(), r.leftForearm.get(), r.leftHand.get());
    SolveLimb(BipedEffector::RightHand, r.rightUpperArm.get(), r.rightForearm.get(), r.rightHand.get());
    SolveLimb(BipedEffector::LeftFoot, r.leftThigh.get(), r.leftCalf.get(), r.leftFoot.get());
    SolveLimb(BipedEffector::RightFoot, r.rightThigh.get(), r.rightCalf.get(), r.rightFoot.get());

    // This runs even at weight 0 or with bones missing, so offsets added every frame cannot pile
    // up.
    for (IKEffector& e : _effectors)
        e.positionOffset = Vector3::zero;
}

} // namespace engine
