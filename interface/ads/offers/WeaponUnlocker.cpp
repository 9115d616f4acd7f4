/*
 * Turns an earned reward into a permanent unlock and, for weapons and leg implants, into equipment
 * on the player. GetReward finds the record behind the template, reports and unlocks it, then
 * hands both to Equip. The item's kind is read from the components on its prototype, while the
 * record supplies the data. Nothing happens when no record can be found.
 */
#include "interface/ads/offers/WeaponUnlocker.h"

#include "character/equipment/LegsController.h"
#include "character/equipment/LegsImplant.h"
#include "character/inventory/AbstractItem.h"
#include "character/inventory/InventoryController.h"
#include "character/inventory/ItemsUnlocker.h"
#include "character/player/CharacterInput.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "foundation/data/AnalyticsSender.h"
#include "weapons/AbstractWeapon.h"
#include "weapons/CharacterWeaponController.h"
#include "weapons/ToolGun.h"
#include "world/building/BTS_Controller.h"

using namespace engine;

namespace Korvane {

namespace {
bool IsToolGun(const GameObject& prototype) {
    return prototype.GetComponent<ToolGun>() != nullptr;
}
} // namespace

AbstractItemData* WeaponUnlocker::RecordOf(const Template* item) {
    if (!item || !item->valid()) return nullptr;
    // The component's own record wins; the scan of the registry is the fallback.
    if (auto* component = World::Current().Prototype(*item).GetComponent<AbstractItem>();
        component && component->Data)
        return component->Data;
    // Prototypes are not given their record; the registry knows which record makes the template.
    if (InventoryController* registry = InventoryController::Instance())
        for (auto& [id, record] : registry->ItemsData)
            if (record && record->ItemTemplate == item) return record;
    return nullptr;
}

bool WeaponUnlocker::Equip(const Template* item, AbstractItemData& record) {
    GameObject& prototype = World::Current().Prototype(*item);
    if (prototype.GetComponent<AbstractWeapon>()) {
        // A weapon prototype whose record is not WeaponData creates nothing, yet the result is
        // still true.
        if (auto* weapon = dynamic_cast<WeaponData*>(&record))
            CharacterWeaponController::CreateAndChangeWeapon(*weapon);
        return true;
    }
    if (prototype.GetComponent<LegsImplant>()) {
        CharacterInput* player = CharacterInput::Player();
        // Without a player or a LegsController below it, the implant is not fitted. The result is
        // false either way, because it tells only whether the item is a weapon.
        if (auto* legs = player ? player->gameObject().GetComponentInChildren<LegsController>() : nullptr)
            legs->SetImplant(item);
    }
    return false;
}

void WeaponUnlocker::GetReward() {
    AbstractItemData* record = RecordOf(_item);
    // A record also proves that _item is non-null and valid, so it can be dereferenced below.
    if (!record) return;
    Network::AnalyticsSender::SendEvent("weaponUnlocked_" + record->ItemId);
    ItemsUnlocker::UnlockItemS(*record);
    GameObject& prototype = World::Current().Prototype(*_item);
    if (prototype.GetComponent<AbstractWeapon>()) {
        // The tool gun is unlocked but not put in the hands: it is taken from build mode.
        if (IsToolGun(prototype)) return;
        // Build mode is left before the weapon is created; leg implants and other items skip this
        // step.
        Korvane::Building::BTS_Controller::ExitS();
    }
    Equip(_item, *record);
}

} // namespace Korvane
