#pragma once

#include "character/inventory/InventoryDB.h"
#include "engine/core/Component.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane {

// The item registry: indexes the records of its databases by identifier when it
// wakes, so that everything that starts afterwards can turn a stored identifier
// into a record or a template. The first registry to wake wins.
class InventoryController : public Component {
public:
    std::vector<Ref<InventoryDB>> _collections;
    const Template* _defaultWeapon = nullptr;
    std::map<std::string, AbstractItemData*, std::less<>> ItemsData;

    static InventoryController* Instance() { return _instance.get(); }
    static inline Static<Event<const std::string&>> OnItemUnlocked;

    static const Template* GetItemS(std::string_view id);
    static AbstractItemData* GetItemDataS(std::string_view id);
    static bool IsItemAvailableS(std::string_view id);
    static void AddItemS(std::string_view id);

    void AddItem(std::string_view id);
    // The unlock handler of a purchase: an identifier the registry holds is made available
    // and equipped.
    void SetPurchasedItem(std::string_view id);
    // Makes the item available and equips it on the player (CharacterInput::Player) when it is
    // a weapon or a leg implant; any other item is only made available.
    static void AddAndSetItem(std::string_view id);
    // Puts the default weapon back into the player's hands.
    static void ResetDefaultWeaponS();
    // The object of CharacterInput::Player, through which items reach the player; nullptr
    // while there is no player.
    static GameObject* PlayerObject();

    void Awake() override;
    void OnDestroy() override;

private:
    void Index();
    void MarkStoredUnlocksAvailable();

    static inline SingleInstance<InventoryController> _instance;
    Connection _unlockHandler;
};

} // namespace Korvane
