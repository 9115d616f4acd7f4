/*
 * Picks one weapon object at random on waking, shows only that one and keeps its hitscan component
 * for Shoot to play feedback on. The index in the list doubles as the WeaponType, so reordering
 * the list changes which type a gun fires as.
 */
#include "actors/bots/combat/BotWeapons.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "weapons/AbstractHitscan.h"

namespace Korvane::Bots {

void BotWeapons::Awake() {
    for (const Ref<GameObject>& weapon : _weapons)
        if (GameObject* object = weapon.get()) object->SetActive(false);
    if (_weapons.empty()) {
        Log::Warning(gameObject().name() +
                     ": a bot with no weapon objects shoots a shotgun it does not show");
        return;
    }
    const int count = static_cast<int>(_weapons.size());
    int index = Random::Range(0, count);
    // The second draw may land on it again: with six weapons its chance falls from 1/6 to 1/36.
    if (index == static_cast<int>(WeaponType::GrenadeLauncher)) index = Random::Range(0, count);
    Type = static_cast<WeaponType>(index);
    _currentWeapon = _weapons[static_cast<size_t>(index)];
    _hitscanWeapon = {};
    if (GameObject* object = _currentWeapon.get()) {
        object->SetActive(true);
        _hitscanWeapon = Ref<AbstractHitscan>(object->GetComponentInChildren<AbstractHitscan>(true));
    }
}

void BotWeapons::Shoot() {
    if (AbstractHitscan* gun = _hitscanWeapon.get()) gun->PlayFeedbacks();
}

} // namespace Korvane::Bots
