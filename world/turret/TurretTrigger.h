#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Turret;

namespace Korvane {

class TurretMode;

// The seat volume: a character walking in mounts the turret; after a dismount it waits a
// second before it takes the character again.
class TurretTrigger : public engine::Component {
public:
    static constexpr float kLock = 1;

    engine::Ref<::Turret> _turret;
    engine::Ref<TurretMode> _turretMode;
    float _waitTime = 0;

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace Korvane
