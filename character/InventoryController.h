#pragma once

#include "character/InventoryDB.h"
#include "engine/core/Component.h"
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

    static InventoryController* Instance() { return _instance.get().get(); }
    static inline Static<Event<const std::string&>> OnItemUnlocked;

    static const Template* GetItemS(std::string_view id);
    static AbstractItemData* GetItemDataS(std::string_view id);
    static bool IsItemAvailableS(std::string_view id);
    static void AddItemS(std::string_view id);

    void AddItem(std::string_view id);

    void Awake() override;
    void OnDestroy() override;

private:
    void Index();
    void MarkStoredUnlocksAvailable();

    static inline Static<Ref<InventoryController>> _instance;
    Connection _unlockHandler;
};

} // namespace Korvane
