#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/GameObject.h"
#include "foundation/Korvane.h"

#include <vector>

namespace Korvane {
class AbstractHitscan;
}

namespace Korvane::Bots {

// The gun a bot carries: one of its weapon objects, drawn when the bot wakes. The grenade
// launcher is drawn again once when it comes up, so it turns up less often than the others.
class BotWeapons : public Behaviour {
public:
    enum class WeaponType {
        Shotgun = 0,
        RocketLauncher = 1,
        GrenadeLauncher = 2,
        EsIdlearm = 3,
        Deagle = 4,
        AK = 5
    };

    // One object per kind, in the order of WeaponType; a shorter list never yields the missing kinds.
    std::vector<Ref<GameObject>> _weapons;
    Ref<GameObject> _currentWeapon;
    Ref<AbstractHitscan> _hitscanWeapon;
    WeaponType Type = WeaponType::Shotgun;

    void Awake() override;
    // The chosen gun's muzzle feedback, without a ray.
    void Shoot();
};

} // namespace Korvane::Bots
