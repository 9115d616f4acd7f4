#include "engine/ik/IKSystem.h"

#include "engine/ik/IKSolver.h"
#include "engine/ik/PuppetSystem.h"

#include <algorithm>

namespace engine {

void IKSystem::Register(IKSolver& solver) {
    for (const Entry& entry : _solvers) {
        if (entry.solver == &solver) return;
    }
    _solvers.push_back(Entry{&solver, _sequence++});
    _orderDirty = true;
}

void IKSystem::Unregister(IKSolver& solver) {
    for (auto it = _solvers.begin(); it != _solvers.end(); ++it) {
        if (it->solver != &solver) continue;
        if (_iterating) {
            it->solver = nullptr;
            _holes = true;
        } else {
            _solvers.erase(it);
        }
        return;
    }
}

size_t IKSystem::solverCount() const {
    return static_cast<size_t>(
        std::count_if(_solvers.begin(), _solvers.end(), [](const Entry& e) { return e.solver; }));
}

void IKSystem::Sort() {
    if (!_orderDirty || _iterating) return;
    std::stable_sort(_solvers.begin(), _solvers.end(), [](const Entry& a, const Entry& b) {
        int oa = a.solver ? a.solver->solveOrder() : 0;
        int ob = b.solver ? b.solver->solveOrder() : 0;
        return oa != ob ? oa < ob : a.sequence < b.sequence;
    });
    _orderDirty = false;
}

void IKSystem::OnAfterUpdate() {
    if (auto* puppets = _world.FindSystem<PuppetSystem>()) puppets->RestoreTargets();
    _iterating = true;
    // Last solved first: a solver records the pose the ones before it left, so only undoing
    // them in reverse brings a bone they share (the hips, under the grounding and the body
    // solver) back to where the frame found it, instead of keeping the earlier solvers' work.
    for (size_t i = _solvers.size(); i-- > 0;) {
        IKSolver* solver = _solvers[i].solver;
        if (solver && !solver->IsDestroyed() && solver->fixTransforms && solver->runsByItself())
            solver->FixTransforms();
    }
    _iterating = false;
}

void IKSystem::OnAfterLateUpdate() {
    if (_holes) {
        std::erase_if(_solvers, [](const Entry& e) { return !e.solver; });
        _holes = false;
    }
    Sort();
    _iterating = true;
    size_t count = _solvers.size();
    for (size_t i = 0; i < count; ++i) {
        IKSolver* solver = _solvers[i].solver;
        if (!solver || solver->IsDestroyed() || !solver->runsByItself()) continue;
        if (solver->fixTransforms) solver->CapturePose();
        solver->Solve();
    }
    _iterating = false;
    if (_holes) {
        std::erase_if(_solvers, [](const Entry& e) { return !e.solver; });
        _holes = false;
    }
}

} // namespace engine
