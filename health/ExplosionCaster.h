#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"

namespace Korvane {

// A blast placed in the scene, set off by scene or animation events.
class ExplosionCaster : public Component {
public:
    float _radius = 1;
    int _layerMask = -1;
    float _impulse = 0;
    int _damage = 0;

    void Awake() override { _t = Ref<Transform>(&transform()); }
    void Activate();

private:
    Ref<Transform> _t;
};

} // namespace Korvane
