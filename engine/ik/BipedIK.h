#pragma once

#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/ik/IKSolver.h"

#include <array>
#include <string_view>
#include <vector>

namespace engine {

// The bones a biped solver works on.
struct BipedReferences {
    Ref<Transform> root; // the character (ground) frame
    Ref<Transform> pelvis;
    std::vector<Ref<Transform>> spine; // hips upward, without the pelvis
    Ref<Transform> head;
    Ref<Transform> leftUpperArm, leftForearm, leftHand;
    Ref<Transform> rightUpperArm, rightForearm, rightHand;
    Ref<Transform> leftThigh, leftCalf, leftFoot;
    Ref<Transform> rightThigh, rightCalf, rightFoot;

    bool IsComplete() const;
    // Finds the bones below `root` by the humanoid's bone names (Hips, Spine, Chest,
    // Neck, Head, LeftArm, LeftForearm, LeftHand, LeftThigh, LeftShin, LeftFoot and the
    // Right ones).
    static BipedReferences FindByNames(Transform& root);
};

enum class BipedEffector {
    Body,
    LeftShoulder,
    RightShoulder,
    LeftThigh,
    RightThigh,
    LeftHand,
    RightHand,
    LeftFoot,
    RightFoot,
};
constexpr int kBipedEffectorCount = 9;

// One handle of the body. The goal is the target's pose when a target is set, else
// position and rotation. positionOffset is added to the goal (also at position weight 0)
// and cleared after every solve: recoil, hit reactions and game code add to it each frame.
struct IKEffector {
    Ref<Transform> target;
    Vector3 position;
    Quaternion rotation;
    float positionWeight = 0;
    float rotationWeight = 0;
    Vector3 positionOffset;

    Vector3 goalPosition() const;
    Quaternion goalRotation() const;
};

// A whole-body solver for a biped: the body effector moves the pelvis (the thigh
// effectors pull it too, each by half); the shoulder effectors turn the chest toward
// their goals; the hands and feet reach their goals with two-bone limbs and take their
// rotations. All scaled by the master weight.
class BipedIK : public IKSolver {
public:
    BipedIK() = default;

    BipedReferences references;
    float weight = 1;

    IKEffector& effector(BipedEffector which) { return _effectors[static_cast<size_t>(which)]; }
    const IKEffector& effector(BipedEffector which) const { return _effectors[static_cast<size_t>(which)]; }
    // The bone an effector moves (the upper arm for a shoulder, the pelvis for the body).
    Transform* EffectorBone(BipedEffector which) const;
    void SetReferences(const BipedReferences& refs) { references = refs; }

protected:
    void OnSolve() override;
    void CollectBones(std::vector<Transform*>& out) const override;

private:
    void SolveLimb(BipedEffector which, Transform* upper, Transform* middle, Transform* end);
    std::array<IKEffector, kBipedEffectorCount> _effectors;
};

} // namespace engine
