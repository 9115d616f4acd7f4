/*
 * Sets the default loop, or moves the particle begin-update step in a copy of the current loop and
 * installs that copy.
 */
#include "foundation/boot/ChangePlayerLoop.h"

#include "engine/core/World.h"

#include <algorithm>

using namespace engine;

void ChangePlayerLoop::Start() {
    World& world = World::Current();
    if (defaultLoop) {
        world.SetPlayerLoop(PlayerLoop::Default());
        return;
    }
    PlayerLoop loop = world.playerLoop();
    auto& pre = loop.preLateUpdate;
    auto found = std::find(pre.begin(), pre.end(), PlayerLoop::kParticleBeginUpdate);
    // Nothing to move, for instance when an earlier Start has moved it already, so the loop stays
    // as it is.
    if (found == pre.end()) return;
    pre.erase(found);
    loop.postLateUpdate.emplace_back(PlayerLoop::kParticleBeginUpdate);
    world.SetPlayerLoop(std::move(loop));
}
