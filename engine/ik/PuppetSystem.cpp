/*
 * Keeps the list of puppets and runs their two frame steps over it. Unregistering during a pass
 * only nulls the slot, and OnAfterLateUpdate sweeps the empty slots once its loop is over.
 */
#include "engine/ik/PuppetSystem.h"

#include "engine/ik/Puppet.h"

#include <algorithm>

namespace engine {

void PuppetSystem::Register(Puppet& puppet) {
    if (std::find(_puppets.begin(), _puppets.end(), &puppet) == _puppets.end()) _puppets.push_back(&puppet);
}

void PuppetSystem::Unregister(Puppet& puppet) {
    auto found = std::find(_puppets.begin(), _puppets.end(), &puppet);
    if (found == _puppets.end()) return;
    // Erasing now would shift the slots under the running loop and skip a puppet.
    if (_iterating) {
        *found = nullptr;
        _holes = true;
    } else {
        _puppets.erase(found);
    }
}

void PuppetSystem::RestoreTargets() {
    _iterating = true;
    for (size_t i = 0; i < _puppets.size(); ++i) {
        if (_puppets[i] && !_puppets[i]->IsDestroyed()) _puppets[i]->RestoreTargets();
    }
    _iterating = false;
}

void PuppetSystem::OnAfterLateUpdate() {
    _iterating = true;
    // Puppets registered during the loop wait until the next frame.
    size_t count = _puppets.size();
    for (size_t i = 0; i < count; ++i) {
        if (_puppets[i] && !_puppets[i]->IsDestroyed()) _puppets[i]->AfterFrame();
    }
    _iterating = false;
    if (_holes) {
        std::erase(_puppets, nullptr);
        _holes = false;
    }
}

} // namespace engine
