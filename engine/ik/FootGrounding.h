#pragma once

#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/ik/GroundProbes.h"
#include "engine/ik/IKSolver.h"

#include <vector>

namespace engine {

// Keeps the feet of an animated character on uneven ground. This object is the
// character's ground frame: its position is where the ground is under a level stance
// and its up axis is up. Each frame one ray per foot (batched, read on the next frame)
// finds the ground under the foot; each foot is raised or lowered by the ground's height
// there (at most maxStep) through a two-bone leg, and tilted to the ground's slope; the
// pelvis follows the lowest foot so that a foot on lower ground can still reach it.
// Offsets follow the ground smoothly (footSpeed, pelvisSpeed: per second).
class FootGrounding : public IKSolver {
public:
    struct Leg {
        Ref<Transform> thigh, shin, foot;
    };

    FootGrounding() : IKSolver(-10) {}

    std::vector<Leg> legs;
    Ref<Transform> pelvis;
    int layers = -1;
    float maxStep = 0.5f;
    float footSpeed = 10;
    float pelvisSpeed = 6;
    float footRotationWeight = 1;
    float maxFootRotationAngle = 45;
    float weight = 1;

    void SetLegs(std::initializer_list<Leg> list);

    // What the solver does now, for tools and tests.
    float legOffset(int leg) const;
    bool isGrounded(int leg) const;
    float pelvisOffset() const { return _pelvisOffset; }

protected:
    void OnSolve() override;
    void CollectBones(std::vector<Transform*>& out) const override;

private:
    struct LegState {
        GroundProbes::Ticket ticket;
        bool grounded = false;
        Vector3 hitPoint;
        Vector3 hitNormal = Vector3::up;
        float offset = 0;
        Quaternion tilt;
        Vector3 bendNormalLocal;
        bool hasBendNormal = false;
    };
    std::vector<LegState> _state;
    float _pelvisOffset = 0;
    std::vector<Vector3> _animatedFeet;
    std::vector<Quaternion> _animatedFootRotations;
};

} // namespace engine
