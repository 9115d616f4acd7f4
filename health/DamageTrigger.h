#pragma once

#include "engine/core/Component.h"
#include "foundation/Korvane.h"

namespace Korvane {

// Damages the body of every collider that enters its volume or starts touching it: a body
// with several colliders is hit once per collider.
class DamageTrigger : public Component {
public:
    int _damage = 100;

    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;
};

} // namespace Korvane
