#pragma once

#include "engine/core/World.h"

#include <vector>

namespace engine {

class IKSolver;

// Runs the enabled IK solvers after LateUpdate, by solve order. Next frame, once Update,
// routines and tweens are done and before the animation step, the bones go back to their
// unsolved pose (fixTransforms): first the puppets' animated bones, then the solvers' own.
// So game code in Update sees the pose that was drawn.
class IKSystem final : public WorldSystem {
public:
    explicit IKSystem(World& world) : _world(world) {}

    void Register(IKSolver& solver);
    void Unregister(IKSolver& solver);
    void MarkOrderDirty() { _orderDirty = true; }
    size_t solverCount() const;

    void OnAfterUpdate() override;
    void OnAfterLateUpdate() override;

private:
    void Sort();
    struct Entry {
        IKSolver* solver;
        unsigned sequence;
    };
    World& _world;
    std::vector<Entry> _solvers;
    unsigned _sequence = 0;
    bool _orderDirty = false;
    bool _iterating = false;
    bool _holes = false;
};

} // namespace engine
