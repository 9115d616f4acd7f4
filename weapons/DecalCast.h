#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Physics.h"
#include "foundation/Korvane.h"

namespace engine {
class Template;
}

namespace Korvane {

class AbstractWeapon;

// Impact marks: a decal and impact particles where a ray hits static scenery; hits on
// moving bodies get neither. Copies come from the object pool and go back after their
// lifetime, so a long fight does not pile them up.
class DecalCast : public Component {
public:
    const Template* DecalTemplate = nullptr;
    // May be none.
    const Template* ImpactParticles = nullptr;
    Ref<AbstractWeapon> _weapon;
    float _decalLifetime = 8;
    float _impactLifetime = 1;

    void Start() override;
    void OnDestroy() override;

    void SpawnDecal(const RaycastHit& hit);

private:
    Connection _hit;
    Ref<AbstractWeapon> _subscribed;
};

} // namespace Korvane
