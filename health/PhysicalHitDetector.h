#pragma once

#include "engine/core/Component.h"
#include "foundation/Korvane.h"

namespace engine {
class HitReaction;
}

namespace Korvane {

class Health;

// Settings of a body's physical hit reaction; the component itself does nothing.
class PhysicalHitDetector : public Component {
public:
    Ref<HitReaction> _hitReaction;
    Ref<Health> _health;
    float _minImpulse = 10;
    float _clampImpulse = 100;
};

} // namespace Korvane
