#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Physics.h"
#include "foundation/Korvane.h"

#include <vector>

namespace engine {
class Template;
}

namespace Korvane {

class AbstractWeapon;

// Impact marks: a decal and impact particles where a ray hits static scenery; hits on
// moving bodies get neither. Each caster keeps a ring of its own copies and moves the oldest
// to each new hit, so a long fight neither piles marks up nor makes and frees objects.
class DecalCast : public Component {
public:
    const Template* DecalTemplate = nullptr;
    // May be none.
    const Template* ImpactParticles = nullptr;
    Ref<AbstractWeapon> _weapon;
    // How many marks and impact effects of this weapon show at once.
    int _decalCount = 24;
    int _impactCount = 4;

    void Start() override;
    void OnDestroy() override;

    void SpawnDecal(const RaycastHit& hit);

private:
    // The next copy of `prefab` in `ring`: a new one until the ring is full, then the oldest.
    GameObject& Next(const Template& prefab, std::vector<Ref<GameObject>>& ring, int& next, int size);

    Connection _hit;
    Ref<AbstractWeapon> _subscribed;
    std::vector<Ref<GameObject>> _decals;
    std::vector<Ref<GameObject>> _impacts;
    int _nextDecal = 0;
    int _nextImpact = 0;
};

} // namespace Korvane
