#pragma once

#include "engine/core/Event.h"
#include "engine/core/Transform.h"

namespace Korvane {

// An object that tells when it went back to the pool (with itself), and where it stood:
// a respawner puts a fresh one in its place.
class IDespawnAction {
public:
    virtual ~IDespawnAction() = default;
    virtual engine::Event<IDespawnAction*>& OnDespawned() = 0;
    virtual engine::Transform* T() = 0;
};

} // namespace Korvane
