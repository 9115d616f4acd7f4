/*
 * Turns a weapon record into objects in the skin's hands and decides when a press may fire them.
 * Start picks the record, MakeWeapon waits for a skin and instantiates the copies, ChangeWeapon
 * destroys what was held and places the new ones, and SetupWeapon binds them to the aim layer and
 * announces them. A press either fires immediately or starts one delayed routine that ends in the
 * same firing step. Health, aim and skin events are joined in WakeSlot and left in ReleaseSlot.
 */
#include "weapons/CharacterWeaponController.h"

#include "character/equipment/CharRenderersController.h"
#include "character/player/CharacterController.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/inventory/InventoryController.h"
#include "character/equipment/TransformMirror.h"
#include "character/animation/WeaponAnimationSystem.h"
#include "engine/async/Waits.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/feedback/FeedbackEntries.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/platform/Prefs.h"
#include "foundation/objects/AudioPlayer.h"
#include "foundation/input/InputProvider.h"
#include "health/Health.h"
#include "weapons/HitscanWeapon.h"

#include <fmt/format.h>

namespace Korvane {

void CharacterWeaponController::WakeSlot() {
    // The lambda captures nothing, so it converts to the plain function pointer the header
    // declares. It has to be set before CreateAndChangeWeapon is called, which otherwise only logs
    // a warning.
    _startMaking = [](CharacterWeaponController& slot, WeaponData& data, bool callEvent) {
        slot.MakeWeapon(&data, callEvent).Forget(&slot);
    };
    WakeDriver();
    GameControls = &InputProvider::GameControls();
    if (Health* health = _health.get()) {
        _subscribedHealth = _health;
        _onDeath = health->OnDeath.Add(this, [this] { DisableWeapon(); });
        _onReset = health->OnReset.Add(this, [this] { EnableWeapon(); });
    }
    _aimToggled = WeaponAnimationSystem::OnAimToggled->Add(this, [this](bool flag) { AimToggled(flag); });
    // The aim event is reached through the class and not through a skin object, so there is no Ref
    // to test at release; this flag records that the handler was added.
    _aimSubscribed = true;
    if (CharacterController* character = _characterController.get()) {
        _subscribedCharacter = _characterController;
        _skinInited = character->OnSkinInited.Add(
            this, [this](CharacterReferencesHolder& holder) { AttachFromHolder(holder); });
    }
}

// Handlers are removed from the remembered health and character, not from the public fields, which
// may point to other objects by now.
void CharacterWeaponController::ReleaseSlot() {
    if (Health* health = _subscribedHealth.get()) {
        health->OnDeath.Remove(_onDeath);
        health->OnReset.Remove(_onReset);
    }
    if (_aimSubscribed) WeaponAnimationSystem::OnAimToggled->Remove(_aimToggled);
    _aimSubscribed = false;
    if (CharacterController* character = _subscribedCharacter.get())
        character->OnSkinInited.Remove(_skinInited);
    ReleaseDriver();
}

// Falls back in steps. A stored id that is not available in the inventory leaves the record null
// and leads quietly to the default weapon; a stored id whose record is not a WeaponData does the
// same with a warning. If the default has no record either, nothing is made.
void CharacterWeaponController::RestoreStoredWeapon() {
    AbstractItemData* record = nullptr;
    std::string id;
    if (Prefs::HasKey(_equipedWeapon)) {
        id = Prefs::GetString(_equipedWeapon);
        if (InventoryController::IsItemAvailableS(id)) record = InventoryController::GetItemDataS(id);
    }
    auto* weapon = dynamic_cast<WeaponData*>(record);
    if (record && !weapon)
        Log::Warning(fmt::format("The stored weapon '{}' is not a weapon; the hands get \"{}\"", id,
                                 _defaultWeaponId));
    if (!weapon) weapon = dynamic_cast<WeaponData*>(InventoryController::GetItemDataS(_defaultWeaponId));
    if (!weapon) {
        Log::Warning(fmt::format("No weapon record \"{}\": the player's hands stay empty", _defaultWeaponId));
        return;
    }
    CreateAndChangeWeapon(*weapon, true);
}

void CharacterWeaponController::TakeOverSkin(CharacterReferencesHolder& holder) {
    WeaponAnimationSystem = holder.WeaponAnimationSystem;
    _renderersController = holder.CharRenderersController;
    ::Korvane::WeaponAnimationSystem* aim = WeaponAnimationSystem.get();
    // With empty hands, weapons already sitting under the new skin's holders are adopted as they
    // are: SetupWeapon is not run and OnWeaponSelected is not raised for them.
    if (!Weapon) {
        if (aim && aim->WeaponHolderRight)
            Weapon = Ref<AbstractWeapon>(
                aim->WeaponHolderRight->gameObject().GetComponentInChildren<AbstractWeapon>());
        if (aim && aim->WeaponHolderLeft)
            Weapon2 = Ref<AbstractWeapon>(
                aim->WeaponHolderLeft->gameObject().GetComponentInChildren<AbstractWeapon>());
        return;
    }
    Weapon->Setup(*this);
}

Task<> CharacterWeaponController::MakeWeapon(WeaponData* weaponData, bool callEvent) {
    // A weapon can be asked for before a skin has arrived, so this checks again each frame until
    // TakeOverSkin supplies the aim layer. The record is held by pointer across the wait and must
    // stay alive that long.
    while (!WeaponAnimationSystem)
        co_await DelayFrames(1);
    ::Korvane::WeaponAnimationSystem& aim = *WeaponAnimationSystem;
    if (!weaponData->ItemTemplate) {
        Log::Warning(
            fmt::format("Weapon '{}' has no template; the hands keep what they hold", weaponData->ItemId));
        co_return;
    }
    World& world = World::Current();
    auto make = [&](Transform* holder) -> AbstractWeapon* {
        GameObject& copy = world.Instantiate(*weaponData->ItemTemplate, holder);
        auto* weapon = copy.GetComponent<AbstractWeapon>();
        if (!weapon) {
            Log::Warning(fmt::format("Weapon '{}': its template is not a weapon", weaponData->ItemId));
            Object::Destroy(copy);
            return nullptr;
        }
        // Set before ChangeWeapon, which reads the item id from Data to store the choice.
        weapon->Data = weaponData;
        return weapon;
    };
    AbstractWeapon* right = make(aim.WeaponHolderRight.get());
    if (!right) co_return;
    // Both copies of a pair are made before ChangeWeapon touches the held weapons. If the left one
    // fails, the right one is destroyed and the player keeps what was in the hands.
    if (weaponData->IsAkimbo) {
        AbstractWeapon* left = make(aim.WeaponHolderLeft.get());
        if (!left) {
            Object::Destroy(right->gameObject());
            co_return;
        }
        ChangeWeapon(right, left);
    } else {
        ChangeWeapon(right, nullptr);
    }
    if (AudioPlayer* audio = AudioPlayer::instance()) audio->Weapons.PlaySwitchWeaponSimple();
    if (callEvent) OnWeaponCreated.Invoke(*weaponData);
}

// OnWeaponClear is raised while the old weapon still exists, and only if one is held. A null
// weapon stops after the clearing, so the stored choice stays as it was.
void CharacterWeaponController::ChangeWeapon(AbstractWeapon* weapon, AbstractWeapon* weapon2) {
    if (AbstractWeapon* held = Weapon.get()) {
        OnWeaponClear.Invoke();
        held->Deselect();
        Object::Destroy(held->gameObject());
        if (AbstractWeapon* second = Weapon2.get()) {
            second->Deselect();
            Object::Destroy(second->gameObject());
        }
    }
    if (!weapon) return;
    weapon->SetEnabled(true);
    Transform& t = weapon->transform();
    t.SetLocalPosition(Vector3::zero);
    t.SetLocalRotation(Quaternion::identity);
    // A world scale of 1 whatever the skin's scale.
    const Vector3 parentScale = t.parent() ? t.parent()->lossyScale() : Vector3::one;
    // Cancels the parent's scale per axis: under a holder with a world scale of 2 the local scale
    // becomes 0.5, and 2 * 0.5 gives 1.
    t.SetLocalScale(Vector3(1 / parentScale.x, 1 / parentScale.y, 1 / parentScale.z));
    if (weapon2) {
        weapon2->SetEnabled(true);
        ::Korvane::WeaponAnimationSystem* aim = WeaponAnimationSystem.get();
        weapon2->transform().SetParent(aim ? aim->WeaponHolderLeft.get() : nullptr, false);
        weapon2->transform().SetLocalPosition(Vector3::zero);
        weapon2->transform().SetLocalRotation(Quaternion::identity);
    }
    SetupWeapon(weapon, weapon2);
    // The left arm renderer is on for a single weapon and off for a pair.
    if (CharRenderersController* renderers = _renderersController.get())
        renderers->SetRendererEnabled(CharRendererElements::ArmL, weapon2 == nullptr);
    // This is the id RestoreStoredWeapon reads at the next start; a weapon without a record leaves
    // the old id in place.
    if (weapon->Data) Prefs::SetString(_equipedWeapon, weapon->Data->ItemId);
}

void CharacterWeaponController::SetupWeapon(AbstractWeapon* weapon, AbstractWeapon* weapon2) {
    Weapon = Ref<AbstractWeapon>(weapon);
    if (!weapon) return;
    ::Korvane::WeaponAnimationSystem* aim = WeaponAnimationSystem.get();
    // The aim constraint is pointed at the weapon's own aim transform, the one its shots start
    // from, so it has to be rebound for each new weapon.
    if (aim && aim->RightIkAim) aim->RightIkAim->aimTransform = weapon->AimTransform;
    weapon->Setup(*this);
    if (CharacterController* character = _characterController.get())
        character->StrafeRotation = weapon->AimRotation;
    if (weapon2 && IsAlive(weapon2)) {
        Weapon2 = Ref<AbstractWeapon>(weapon2);
        if (aim && aim->LeftIkAim) aim->LeftIkAim->aimTransform = weapon2->AimTransform;
        weapon2->Setup(*this);
        // One set of fire sounds for the pair: the right weapon's.
        if (auto* hitscan = dynamic_cast<HitscanWeapon*>(weapon2)) {
            for (FeedbackPlayer* player : {hitscan->OnHitStartPlayer.get(), hitscan->OnHitEndPlayer.get()}) {
                if (!player) continue;
                std::vector<FeedbackSound*> sounds = player->GetEntries<FeedbackSound>();
                // Only the first sound entry of each player is switched off on the left copy;
                // further sounds and other kinds of feedback keep playing.
                if (!sounds.empty()) sounds.front()->active = false;
            }
        }
        if (auto* mirror = weapon2->GetComponent<TransformMirror>()) mirror->InverseSide();
    }
    // Raised last, so listeners find both weapons already set up and bound to the aim layer.
    OnWeaponSelected.Invoke(weapon, weapon2);
}

void CharacterWeaponController::AimToggled(bool) {
    if (AbstractWeapon* weapon = Weapon.get()) weapon->HitIterrupt();
}

void CharacterWeaponController::PressWithAim() {
    AbstractWeapon* weapon = Weapon.get();
    // While one delayed shot is waiting, further presses are dropped: three quick taps with the
    // arms down give one shot.
    if (!weapon || _delayRoutine) return;
    ::Korvane::WeaponAnimationSystem* aim = WeaponAnimationSystem.get();
    if ((aim && aim->IsAimFull) || weapon->IsManualTargeted) {
        FireStep();
        return;
    }
    _delayRoutine = StartRoutine(HitDelay());
}

// The button is not checked again after the wait, so a short tap still fires. FireStep then starts
// the hold routine, which finds Hit released and ends the shot. The aim layer is read anew each
// frame because the skin can change meanwhile.
Routine CharacterWeaponController::HitDelay() {
    for (;;) {
        co_await NextFrame{};
        ::Korvane::WeaponAnimationSystem* aim = WeaponAnimationSystem.get();
        if (aim && aim->IsAimFull) break;
    }
    co_await FixedStep{};
    // Cleared before the weapon check, so PressWithAim accepts a new press whether or not this one
    // fires.
    _delayRoutine = {};
    if (!Weapon) {
        Log::Warning("A delayed shot found no weapon in the hands");
        co_return;
    }
    FireStep();
}

} // namespace Korvane
