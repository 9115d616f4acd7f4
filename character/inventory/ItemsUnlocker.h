#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "foundation/Korvane.h"

#include <string>
#include <string_view>
#include <vector>

namespace Korvane {

class AbstractItemData;

// The unlock list: remembers the item identifiers unlocked through rewards in the
// stored setting "uit" (every identifier followed by ";", in unlock order) and tells
// listeners about every unlock, again for every stored identifier when it starts.
// It lives on the application-initializer template; the first one to wake wins.
class ItemsUnlocker : public Component {
public:
    static ItemsUnlocker* Instance() { return _instance.get(); }
    static const std::vector<std::string>& UnlockedItems() { return _unlockedItems.get(); }
    static inline Static<Event<const std::string&>> OnItemUnlocked;

    const std::string& unlokedString() const { return _unlokedString; }

    static void UnlockItemS(const AbstractItemData& item);
    static void UnlockItemByIdS(std::string_view id);
    static bool CheckItemUnlockedS(std::string_view id);
    void UnlockItem(const AbstractItemData& item);
    void UnlockItemById(std::string_view id);

    void Awake() override;
    void Start() override;

private:
    static inline SingleInstance<ItemsUnlocker> _instance;
    static inline Static<std::vector<std::string>> _unlockedItems;
    std::string _unlokedString;
    // The stored list is read once, at the start or at the first unlock, whichever comes first.
    bool _loaded = false;
    size_t _stored = 0; // identifiers that came from the store

    void Load();
};

} // namespace Korvane
