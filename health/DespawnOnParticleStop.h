#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

namespace Korvane {

// A pooled effect that returns itself to the pool once its particles have stopped.
class DespawnOnParticleStop : public Component {
public:
    void Awake() override;
    void OnDestroy() override { _subscription.Reset(); }

private:
    Subscription _subscription;
};

} // namespace Korvane
