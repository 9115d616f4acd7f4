#pragma once

#include "engine/core/Component.h"
#include "foundation/Korvane.h"

namespace Korvane {

// Damages the body of whatever starts touching its object.
class CollisionDamage : public Component {
public:
    int _damage = 0;

    void OnCollisionEnter(const Collision& collision) override;
};

} // namespace Korvane
