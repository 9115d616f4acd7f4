#pragma once

#include "engine/core/World.h"

#include <vector>

namespace engine {

class Puppet;

// Gives every enabled puppet its frame steps: the after-frame step (read, behaviours, map)
// after the IK solvers, and, called by the IK system before the animation step, the
// animated bones put back into the pose read last frame.
class PuppetSystem final : public WorldSystem {
public:
    explicit PuppetSystem(World&) {}
    int Order() const override { return 100; } // after the IK solvers

    void Register(Puppet& puppet);
    void Unregister(Puppet& puppet);

    void RestoreTargets();
    void OnAfterLateUpdate() override;

private:
    std::vector<Puppet*> _puppets;
    bool _iterating = false;
    bool _holes = false;
};

} // namespace engine
