/*
 * Turns stored identifiers into item records and templates, and equips the player from them. On
 * waking, the registry builds its index, marks the stored unlocks on it, and then sends live
 * unlocks through AddItem. The static lookups go through the single instance and give null or
 * false while there is none. The index holds plain pointers; the databases own the records.
 */
#include "character/inventory/InventoryController.h"

#include "character/inventory/ItemWearers.h"
#include "character/inventory/ItemsUnlocker.h"
#include "character/player/CharacterInput.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "weapons/CharacterWeaponController.h"

#include <fmt/format.h>

namespace Korvane {

void InventoryController::Awake() {
    if (!_instance.KeepFirst(*this)) {
        // A registry that is not the first leaves before it indexes or subscribes to anything.
        Object::Destroy(gameObject());
        return;
    }
    Index();
    // Unlocks must survive a restart: what the unlock list stored is available from
    // the start (read here, so nothing depends on which of the two starts first),
    // and live unlocks become available as they happen.
    MarkStoredUnlocksAvailable();
    _unlockHandler = ItemsUnlocker::OnItemUnlocked->Add(this, [this](const std::string& id) { AddItem(id); });
}

void InventoryController::OnDestroy() {
    ItemsUnlocker::OnItemUnlocked->Remove(_unlockHandler);
}

void InventoryController::Index() {
    ItemsData.clear();
    for (auto& collection : _collections) {
        if (!collection) continue;
        for (auto& record : collection->Items) {
            if (!record) continue;
            record->Init();
            // emplace leaves an existing entry alone, so the earlier record keeps a repeated
            // identifier. The return below then ends the whole indexing: later records, in this
            // collection and the following ones, are neither initialised nor entered.
            auto [at, added] = ItemsData.emplace(record->ItemId, record.get());
            if (!added) {
                Log::Error(
                    fmt::format("Item registry: the identifier '{}' is used twice; items after it in '{}' "
                                "are not indexed",
                                record->ItemId, collection->name()));
                return;
            }
        }
    }
}

void InventoryController::MarkStoredUnlocksAvailable() {
    std::string stored = Prefs::GetString("uit");
    // Pieces between semicolons are identifiers, and empty pieces are skipped. In "a;;b", start 0
    // gives a, start 2 meets a separator at once and gives nothing, and start 3 runs to the end
    // and gives b. Unknown identifiers are ignored, and no OnItemUnlocked is raised for these.
    size_t start = 0;
    while (start < stored.size()) {
        size_t end = stored.find(';', start);
        if (end == std::string::npos) end = stored.size();
        if (end > start) {
            auto found = ItemsData.find(std::string_view(stored).substr(start, end - start));
            if (found != ItemsData.end()) found->second->SetIsAvailable(true);
        }
        start = end + 1;
    }
}

void InventoryController::AddItem(std::string_view id) {
    auto found = ItemsData.find(id);
    if (found == ItemsData.end()) return;
    // Listeners run before the flag is set, so one that checks IsAvailable during the event still
    // sees the old state. Adding an item again raises the event again.
    OnItemUnlocked->Invoke(found->first);
    found->second->SetIsAvailable(true);
}

void InventoryController::SetPurchasedItem(std::string_view id) {
    if (ItemsData.find(id) == ItemsData.end()) return;
    AddAndSetItem(id);
}

GameObject* InventoryController::PlayerObject() {
    CharacterInput* player = CharacterInput::Player();
    return player ? &player->gameObject() : nullptr;
}

void InventoryController::AddAndSetItem(std::string_view id) {
    // Availability comes first and stays even when the item cannot be equipped, for example while
    // there is no player.
    AddItemS(id);
    AbstractItemData* record = GetItemDataS(id);
    GameObject* player = PlayerObject();
    if (!record || !player || !record->ItemTemplate || !record->ItemTemplate->valid()) return;
    GameObject& prototype = World::Current().Prototype(*record->ItemTemplate);
    // The prototype's components choose the branch, weapon before implant; a weapon is equipped
    // only if its record is a WeaponData too.
    if (prototype.GetComponent<AbstractWeapon>()) {
        if (auto* weapon = dynamic_cast<WeaponData*>(record))
            CharacterWeaponController::CreateAndChangeWeapon(*weapon);
    } else if (prototype.GetComponent<IImplantItem>()) {
        if (auto* legs = player->GetComponentInChildren<IImplantHolder>())
            legs->SetImplant(record->ItemTemplate);
    }
}

void InventoryController::ResetDefaultWeaponS() {
    InventoryController* registry = Instance();
    if (!registry || !registry->_defaultWeapon) return;
    // The default weapon is named by its template; its record is the one that makes it.
    for (auto& [id, record] : registry->ItemsData) {
        // Templates are compared by address. The first match in identifier order ends the search,
        // even when its record is not a WeaponData and nothing is equipped.
        if (record->ItemTemplate != registry->_defaultWeapon) continue;
        if (auto* weapon = dynamic_cast<WeaponData*>(record))
            CharacterWeaponController::CreateAndChangeWeapon(*weapon);
        return;
    }
}

const Template* InventoryController::GetItemS(std::string_view id) {
    AbstractItemData* record = GetItemDataS(id);
    return record ? record->ItemTemplate : nullptr;
}

AbstractItemData* InventoryController::GetItemDataS(std::string_view id) {
    InventoryController* registry = Instance();
    if (!registry) return nullptr;
    auto found = registry->ItemsData.find(id);
    return found == registry->ItemsData.end() ? nullptr : found->second;
}

bool InventoryController::IsItemAvailableS(std::string_view id) {
    AbstractItemData* record = GetItemDataS(id);
    return record && record->IsAvailable();
}

void InventoryController::AddItemS(std::string_view id) {
    if (auto* registry = Instance()) registry->AddItem(id);
}

} // namespace Korvane
