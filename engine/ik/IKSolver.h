#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

#include <vector>

namespace engine {

class Animator;
class Transform;

// Base of the IK solvers. While the component is enabled the solver runs by itself
// after LateUpdate each frame; with fixTransforms on (the default) it also puts its
// bones back, in the next frame after Update and before the animation step, into the
// pose they had before it solved, so a bone that no clip animates does not build on last
// frame's solution (Update still sees the solved pose that was drawn). A solver under an
// Animator (on its object or above) runs by itself only while that animator is enabled:
// with the animation off (a ragdoll has the bones) nothing writes them. Solve()
// solves now, enabled or not: game code that orders several solvers disables their
// components and calls Solve() itself.
class IKSolver : public Component {
public:
    // Raised at the start and at the end of every Solve (also a manual one).
    Event<> onPreSolve;
    Event<> onPostSolve;

    void Solve();

    // Lower first among the solvers that run by themselves (then in enable order).
    int solveOrder() const { return _solveOrder; }
    void SetSolveOrder(int order);
    bool fixTransforms = true;
    // Records the bones' current pose (the frame does it before each automatic solve).
    void CapturePose();
    // Puts the bones back into the recorded pose.
    void FixTransforms();

    // Whether the frame solves it now (enabled, and its animator, if any, enabled).
    bool runsByItself() const;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

protected:
    explicit IKSolver(int order = 0) : _solveOrder(order) {}
    virtual void OnSolve() = 0;
    // The bones the solver moves (for FixTransforms).
    virtual void CollectBones(std::vector<Transform*>& out) const = 0;

private:
    struct SavedPose {
        Ref<Transform> bone;
        Vector3 localPosition;
        Quaternion localRotation;
    };
    std::vector<SavedPose> _saved;
    Ref<Animator> _animator;
    std::vector<Transform*> _scratch;
    int _solveOrder;
};

} // namespace engine
