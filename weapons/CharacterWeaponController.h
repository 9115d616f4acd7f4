#pragma once

#include "character/player/CharacterInput.h"
#include "character/inventory/InventoryDB.h"
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "foundation/Korvane.h"
#include "weapons/AbstractWeapon.h"
#include "weapons/AbstractWeaponController.h"

namespace Korvane {

class CharacterController;
class CharRenderersController;
class Health;
class WeaponAnimationSystem;

// The player's weapon slot: makes the equipped weapon from its record inside the current
// skin's hands (two copies for an akimbo weapon), remembers the choice in "equipedWeapon",
// waits for the arms to come up before a press fires, interrupts the weapon when aiming
// starts or ends, and stops listening to Hit while the player is dead.
// Like its base, every virtual is defined here: what the character calls stays header-only.
class CharacterWeaponController : public AbstractWeaponController {
public:
    static constexpr const char* _equipedWeapon = "equipedWeapon";
    static constexpr const char* _defaultWeaponId = "grabHand";

    // The player's health: its death and reset switch the Hit subscription.
    Ref<Health> _health;
    // The current skin's aim and hand layer.
    Ref<::Korvane::WeaponAnimationSystem> WeaponAnimationSystem;
    // The player's character root: the skin events and the strafe rotation.
    Ref<CharacterController> _characterController;
    Ref<CharRenderersController> _renderersController;

    // After a weapon was made from its record.
    Event<WeaponData&> OnWeaponCreated;
    // Just before the current weapon is destroyed for a new one.
    Event<> OnWeaponClear;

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
    virtual void CreateAndChangeWeapon(WeaponData& weaponData, bool callEvent) {
        if (_startMaking) {
            _startMaking(*this, weaponData, callEvent);
        } else {
            Log::Warning("The weapon slot never woke: no weapon is made");
        }
    }

    void Awake() override { WakeSlot(); }
    void Start() override { RestoreStoredWeapon(); }
    void OnDestroy() override { ReleaseSlot(); }
    void AttachFromHolder(CharacterReferencesHolder& holder) override { TakeOverSkin(holder); }
    // A press: fires at once when the arms are up (or the weapon aims by itself), else
    // once they are, after the next physics step.
    void HitPressed() override { PressWithAim(); }

    // Puts freshly made weapons into the hands, destroying the ones held.
    void ChangeWeapon(AbstractWeapon* weapon, AbstractWeapon* weapon2);
    // Binds the weapons to the aim layer and the character.
    void SetupWeapon(AbstractWeapon* weapon, AbstractWeapon* weapon2);
    // Aiming started or ended: the right weapon is interrupted.
    void AimToggled(bool flag);

protected:
    // How the weapons library starts making a weapon; set when a slot wakes. The call goes
    // through this pointer so that the character's code, which reaches the slot through
    // this header, never refers to the weapons library (not even by an inlined call).
    static inline void (*_startMaking)(CharacterWeaponController&, WeaponData&, bool) = nullptr;

    void WakeSlot();
    void ReleaseSlot();
    void RestoreStoredWeapon();
    void TakeOverSkin(CharacterReferencesHolder& holder);
    void PressWithAim();
    Task<> MakeWeapon(WeaponData* weaponData, bool callEvent);
    Routine HitDelay();

private:
    Connection _onDeath;
    Connection _onReset;
    Connection _aimToggled;
    Connection _skinInited;
    Ref<Health> _subscribedHealth;
    Ref<CharacterController> _subscribedCharacter;
    bool _aimSubscribed = false;
};

} // namespace Korvane
