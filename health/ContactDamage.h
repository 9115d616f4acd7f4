#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"

namespace Korvane {

// Damages the body of every collider that enters its volume and pushes that collider's
// rigid body away from it.
class ContactDamage : public Component {
public:
    int _damage = 0;
    float _impulse = 0;

    void Awake() override { _t = Ref<Transform>(&transform()); }
    void OnTriggerEnter(Collider& other) override;
    // Returns its own object to the pool at once (bound to scene events).
    void Despawn();

private:
    Ref<Transform> _t;
};

} // namespace Korvane
