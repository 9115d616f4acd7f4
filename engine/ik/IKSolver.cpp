/*
 * Wraps a concrete solver's OnSolve in two events and keeps a record of its bones' local poses.
 * For automatic solves the IK system calls CapturePose, then Solve, and FixTransforms in the next
 * frame. Enabling registers the solver with that system, and disabling removes it and drops the
 * record.
 */
#include "engine/ik/IKSolver.h"

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ik/IKSystem.h"

namespace engine {

void IKSolver::Solve() {
    Ref<IKSolver> self(this);
    onPreSolve.Invoke();
    // A pre-solve listener may destroy this solver, so OnSolve must not run before the reference
    // is tested.
    if (!self) return;
    OnSolve();
    onPostSolve.Invoke();
}

void IKSolver::SetSolveOrder(int order) {
    _solveOrder = order;
    if (auto* system = World::Current().FindSystem<IKSystem>()) system->MarkOrderDirty();
}

void IKSolver::CapturePose() {
    _scratch.clear();
    CollectBones(_scratch);
    _saved.resize(_scratch.size());
    size_t kept = 0;
    for (Transform* bone : _scratch) {
        if (!bone) continue;
        // Null bones are skipped and the rest packed to the front: three bones with the middle one
        // null fill slots 0 and 1, and the final resize cuts the third.
        SavedPose& saved = _saved[kept++];
        if (saved.bone.get() != bone) saved.bone = Ref<Transform>(bone);
        saved.localPosition = bone->localPosition();
        saved.localRotation = bone->localRotation();
    }
    _saved.resize(kept);
}

void IKSolver::FixTransforms() {
    for (const SavedPose& pose : _saved) {
        if (Transform* bone = pose.bone.get())
            bone->SetLocalPositionAndRotation(pose.localPosition, pose.localRotation);
    }
}

bool IKSolver::runsByItself() const {
    if (!isActiveAndEnabled()) return false;
    Animator* animator = _animator.get();
    // A solver without an animator needs only to be enabled itself.
    return !animator || animator->isActiveAndEnabled();
}

void IKSolver::OnEnable() {
    _animator = Ref<Animator>(GetComponentInParent<Animator>());
    World::Current().System<IKSystem>().Register(*this);
}

void IKSolver::Start() {
    // Content may add the animator after the solver.
    if (!_animator) _animator = Ref<Animator>(GetComponentInParent<Animator>());
}

void IKSolver::OnDisable() {
    _saved.clear();
    if (auto* system = World::Current().FindSystem<IKSystem>()) system->Unregister(*this);
}

} // namespace engine
