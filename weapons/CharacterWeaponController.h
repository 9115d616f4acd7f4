#pragma once

#include "character/inventory/InventoryDB.h"
#include "character/player/CharacterInput.h"
#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "foundation/Korvane.h"
#include "weapons/AbstractWeapon.h"

namespace Korvane {

class WeaponAnimationSystem;

// The player's weapon slot, above the character: the weapons in the hands and the events the
// aim layer and the quick weapon bar follow. Making a weapon from its record is the slot's
// own work.
class CharacterWeaponController : public Behaviour {
public:
    // The weapon in the right hand, and the left copy of an akimbo pair (or none).
    Ref<AbstractWeapon> Weapon;
    Ref<AbstractWeapon> Weapon2;
    // The current skin's aim and hand layer.
    Ref<::Korvane::WeaponAnimationSystem> WeaponAnimationSystem;

    // After a new weapon (pair) is set up; the second is null for a single weapon.
    Event<AbstractWeapon*, AbstractWeapon*> OnWeaponSelected;
    // Just before the current weapon is destroyed for a new one.
    Event<> OnWeaponClear;
    // After a weapon was made from its record.
    Event<WeaponData&> OnWeaponCreated;

    // Hitscan damage is multiplied by this.
    static float DamageMultiplier() { return 1; }

    // The slot on the player's object, or null.
    static CharacterWeaponController* OfPlayer() {
        CharacterInput* player = CharacterInput::Player();
        return player ? player->gameObject().GetComponent<CharacterWeaponController>() : nullptr;
    }
    // Puts the record's weapon into the player's hands, without waiting for it; nothing when
    // the player has no slot.
    static void CreateAndChangeWeapon(WeaponData& weaponData) {
        if (CharacterWeaponController* slot = OfPlayer()) slot->CreateAndChangeWeapon(weaponData, true);
    }
    // Starts making the weapon and putting it into the current skin's hands; with
    // `callEvent`, OnWeaponCreated follows once it is there.
    virtual void CreateAndChangeWeapon(WeaponData& weaponData, bool callEvent) = 0;
};

} // namespace Korvane
