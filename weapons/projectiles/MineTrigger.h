#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/LayerMask.h"
#include "foundation/Korvane.h"

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

namespace Korvane {

class Explosible;
class Placeable;

// A mine's detection volume: armed once its placeable sticks (at once without one), it
// lights the fuse for the first solid collider that enters.
class MineTrigger : public Component {
public:
    Ref<Placeable> _placeable;
    Ref<Explosible> _explosible;
    Ref<Collider> _colliderTrigger;
    LayerMask _layerMask = LayerMask(-1);

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;

    bool isArmed() const;

private:
    void Arm();
    Connection _placed;
    Ref<Placeable> _waitingOn;
};

} // namespace Korvane
