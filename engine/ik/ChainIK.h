#pragma once

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/ik/IKSolver.h"

#include <vector>

namespace engine {

// A chain of any number of bones (a mech leg) whose last point reaches for a goal,
// solved by alternating passes from the end and from the root (the bone lengths stay,
// the chain bends the way it is bent). An unreachable goal is pointed at. After each
// solve onPostSolve runs (the leg's foot alignment hangs there): see also onPostUpdate.
class ChainIK : public IKSolver {
public:
    struct Point {
        Ref<Transform> transform;
        float length = 0; // to the next point
        Vector3 solverPosition;
    };

    ChainIK() = default;

    void SetBones(const std::vector<Transform*>& bones);
    const std::vector<Point>& points() const { return _points; }

    // The goal (IK position): the target's position when set, else this.
    Ref<Transform> target;
    Vector3 position;
    float weight = 1;
    int maxIterations = 8;
    float tolerance = 0.0005f;

    Vector3 goalPosition() const;
    // The same event as onPostSolve.
    Event<>& onPostUpdate() { return onPostSolve; }

protected:
    void OnSolve() override;
    void CollectBones(std::vector<Transform*>& out) const override;

private:
    std::vector<Point> _points;
};

} // namespace engine
